// quorvel COMMAND [OPTIONS] ARGS... — batch tools over the station's own core.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <cstring>
#include <memory>

#include "command.h"
#include "core/paths.h"

namespace quorvel::tool {

// The map is a function-local static because the Registration objects in the cmd_*.cpp files
// insert into it during static initialization, whose order across source files is not fixed. The
// first call builds it, whichever file makes that call.
std::map<QString, Command>& commands() {
    static std::map<QString, Command> registry;
    return registry;
}

// For "roster-import a.csv" the positionals are [roster-import, a.csv] and this gives [a.csv];
// with no positionals it gives an empty list.
QStringList operands(const QCommandLineParser& parser) { return parser.positionalArguments().mid(1); }

int usageError(const QCommandLineParser& parser, const QString& message) {
    QString usage;
    const QStringList positional = parser.positionalArguments();
    // The command is looked up again from the parser, so this also serves main before a command is
    // known; a missing or unknown name leaves the usage line blank.
    const auto it = positional.isEmpty() ? commands().end() : commands().find(positional.first());
    if (it != commands().end())
        usage = QStringLiteral("usage: quorvel %1 %2\n").arg(it->first, QString::fromUtf8(it->second.syntax));
    std::fprintf(stderr, "%s\n%s\n%s", qPrintable(message), qPrintable(usage), qPrintable(parser.helpText()));
    return 2;
}

void printJsonLine(const QJsonObject& object) {
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

}  // namespace quorvel::tool

namespace {

QString commandList() {
    QString list = QStringLiteral("Commands:\n");
    for (const auto& [name, command] : quorvel::tool::commands())
        list += QStringLiteral("  %1 %2\n      %3\n")
                    .arg(name, QString::fromUtf8(command.syntax), QString::fromUtf8(command.summary));
    return list;
}

// The application the command named first on the line needs.
std::unique_ptr<QCoreApplication> applicationFor(int& argc, char** argv) {
    const auto& registry = quorvel::tool::commands();
    // This scans argv itself because the parser gets its arguments from an application that does
    // not exist yet. Only the first word without a leading '-' counts; if it is unknown, main
    // reports it under a plain core application.
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        const auto it = registry.find(QString::fromLocal8Bit(argv[i]));
        if (it == registry.end() || it->second.needs != quorvel::tool::Needs::Gui)
            break;
        // Must be set before the constructor below, which loads the platform plugin.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }
    // Qt keeps the reference to argc, so it has to be main's own variable and outlive the
    // application.
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<QCoreApplication> app = applicationFor(argc, argv);
    // The station's names: the tools read the station's own roster and settings.
    quorvel::nameApplication();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Batch tools over the ID-photo station's own core.\n\n") +
                                     commandList());
    const QCommandLineOption help = parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("The command to run."),
                                 QStringLiteral("command [options] [args...]"));

    // A first pass finds the command; its own options are declared before the real parse.
    parser.parse(QCoreApplication::arguments());
    // The first parse's result is ignored because the command's options are still undeclared. For
    // "status --out a.csv" it yields [status, a.csv]; after setUp the second parse yields
    // [status], with a.csv as the value of --out.
    const QStringList positional = parser.positionalArguments();
    const auto& registry = quorvel::tool::commands();
    const auto it = positional.isEmpty() ? registry.end() : registry.find(positional.first());
    if (it == registry.end()) {
        // Help without a command is a success on stdout; with an unknown command it is still an
        // error, status 2.
        if (parser.isSet(help) && positional.isEmpty()) {
            std::fputs(qPrintable(parser.helpText()), stdout);
            return 0;
        }
        return quorvel::tool::usageError(
            parser, positional.isEmpty() ? QStringLiteral("quorvel: no command given")
                                         : QStringLiteral("quorvel: unknown command ") + positional.first());
    }
    // Changes only the help text: the general command syntax gives way to this command's own.
    parser.clearPositionalArguments();
    parser.setApplicationDescription(QString::fromUtf8(it->second.summary));
    parser.addPositionalArgument(it->first, QString::fromUtf8(it->second.summary));
    parser.addPositionalArgument(QStringLiteral("args"), QString(), QString::fromUtf8(it->second.syntax));
    if (it->second.setUp)
        it->second.setUp(parser);
    // parse() leaves the exit to this code, where process() would end the program itself. Option
    // errors win over --help.
    if (!parser.parse(QCoreApplication::arguments()))
        return quorvel::tool::usageError(parser, parser.errorText());
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    return it->second.run(parser);
}
