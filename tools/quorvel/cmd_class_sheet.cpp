// quorvel class-sheet --class CODE --out FILE.pdf — writes the check sheet of one class of the
// station's roster (photos as the roster names them, their compliance reports beside them),
// dated today, and prints one JSON line: file, class, students, photographed, flagged, pages.
// A class the roster does not hold, or a file that cannot be written, prints the message to
// stderr and exits 1; bad usage exits 2.
#include <QDate>
#include <QJsonObject>
#include <QRegularExpression>
#include <cstdio>
#include <exception>
#include <qcoro/qcorotask.h>

#include "class_sheet/check_files.h"
#include "command.h"
#include "roster/roster_service.h"

namespace quorvel::tool {

namespace {

const QCommandLineOption kClass(QStringLiteral("class"),
                                QStringLiteral("The class code, grade then class (72)."),
                                QStringLiteral("CODE"));
const QCommandLineOption kOut(QStringLiteral("out"), QStringLiteral("The PDF file to write."),
                              QStringLiteral("FILE.pdf"));

void setUpClassSheet(QCommandLineParser& parser) {
    parser.addOption(kClass);
    parser.addOption(kOut);
}

int runClassSheet(const QCommandLineParser& parser) {
    static const QRegularExpression code(QStringLiteral("^[1-9]{2}$"));
    if (!code.match(parser.value(kClass)).hasMatch())
        return usageError(parser,
                          QStringLiteral("quorvel class-sheet: --class must be two digits 1-9, e.g. 72"));
    if (!parser.value(kOut).endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return usageError(parser, QStringLiteral("quorvel class-sheet: --out FILE.pdf is missing"));
    // The tool is its own composition root: the station's store, loaded from its files.
    RosterService roster;
    QCoro::waitFor(roster.load());
    try {
        const WrittenFile written =
            writeClassSheet(parser.value(kOut), copiesOf(roster.students()),
                            parser.value(kClass), QDate::currentDate());
        printJsonLine({{"file", written.path},
                       {"class", parser.value(kClass)},
                       {"students", written.counts.students},
                       {"photographed", written.counts.photographed},
                       {"flagged", written.counts.flagged},
                       {"pages", written.pages}});
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

const Registration reg{"class-sheet", "--class CODE --out FILE.pdf",
                       "The check sheet of one class of the station's roster, as a PDF.",
                       &setUpClassSheet, &runClassSheet, Needs::Gui};

}  // namespace

}  // namespace quorvel::tool
