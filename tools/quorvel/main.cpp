// quorvel SUBCOMMAND ARGS... — batch tools over the station's own core.
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "command.h"

namespace quorvel::tool {

std::map<QString, Command>& commands() {
    static std::map<QString, Command> registry;
    return registry;
}

void printJsonLine(const QJsonObject& object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

}  // namespace quorvel::tool

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const auto& registry = quorvel::tool::commands();
    const auto it = args.isEmpty() ? registry.end() : registry.find(args.first());
    if (it == registry.end()) {
        std::fprintf(stderr, "usage:\n");
        for (const auto& [name, command] : registry)
            std::fprintf(stderr, "  quorvel %s %s\n", qPrintable(name), command.usage);
        return 2;
    }
    args.removeFirst();
    return it->second.run(args);
}
