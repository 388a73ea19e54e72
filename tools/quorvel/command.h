#pragma once
// Subcommands of the quorvel tool. A cmd_*.cpp file registers one with
//   static const quorvel::tool::Registration reg{"faces", "IMAGE...", &runFaces};
// The run function gets the arguments after the subcommand name and returns the exit status.
#include <QStringList>
#include <map>

namespace quorvel::tool {

using Run = int (*)(const QStringList& args);

struct Command {
    const char* usage;
    Run run;
};

std::map<QString, Command>& commands();

struct Registration {
    Registration(const char* name, const char* usage, Run run) {
        commands()[QString::fromLatin1(name)] = {usage, run};
    }
};

// Writes one compact JSON line to stdout and flushes it.
void printJsonLine(const class QJsonObject& object);

}  // namespace quorvel::tool
