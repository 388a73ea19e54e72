#pragma once
// Subcommands of the quorvel tool. A cmd_*.cpp file registers one with
//   static const quorvel::tool::Registration reg{"faces", "IMAGE...", "Faces found in photos",
//                                                 nullptr, &run};
// The syntax shows the subcommand's arguments after its name; setUp (may be null) declares its
// options on the parser; run gets the parsed command line and returns the exit status: 0 done,
// 1 failed, 2 wrong arguments (see usageError). A command that paints text (fonts need a GUI
// application) says so with Needs::Gui; it then runs without a display (offscreen) unless
// QT_QPA_PLATFORM names one.
#include <QCommandLineParser>
#include <QStringList>
#include <map>

namespace quorvel::tool {

using SetUp = void (*)(QCommandLineParser& parser);
using Run = int (*)(const QCommandLineParser& parser);

enum class Needs { Core, Gui };

struct Command {
    const char* syntax;
    const char* summary;
    SetUp setUp;
    Run run;
    Needs needs = Needs::Core;
};

std::map<QString, Command>& commands();

struct Registration {
    Registration(const char* name, const char* syntax, const char* summary, SetUp setUp, Run run,
                 Needs needs = Needs::Core) {
        commands()[QString::fromLatin1(name)] = {syntax, summary, setUp, run, needs};
    }
};

// The arguments after the subcommand's name.
QStringList operands(const QCommandLineParser& parser);

// Prints the message, "usage: quorvel NAME SYNTAX" and the subcommand's help to stderr;
// returns 2.
int usageError(const QCommandLineParser& parser, const QString& message);

// Writes one compact JSON line to stdout and flushes it.
void printJsonLine(const class QJsonObject& object);

}  // namespace quorvel::tool
