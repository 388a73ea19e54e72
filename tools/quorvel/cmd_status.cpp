// quorvel status --out FILE.xlsx|FILE.csv — writes the photo-day status of the station's whole
// roster (who is photographed, which photos failed their checks) and prints one JSON line:
// file, students, photographed, missing, flagged. A file that cannot be written prints the
// message to stderr and exits 1; bad usage exits 2.
#include <QJsonObject>
#include <cstdio>
#include <exception>
#include <qcoro/qcorotask.h>

#include "class_sheet/check_files.h"
#include "command.h"
#include "roster/roster_service.h"

namespace quorvel::tool {

namespace {

const QCommandLineOption kOut(QStringLiteral("out"),
                              QStringLiteral("The .xlsx or .csv file to write."),
                              QStringLiteral("FILE"));

void setUpStatus(QCommandLineParser& parser) { parser.addOption(kOut); }

int runStatus(const QCommandLineParser& parser) {
    const QString out = parser.value(kOut);
    if (!out.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) &&
        !out.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        return usageError(parser, QStringLiteral("quorvel status: --out FILE.xlsx or FILE.csv is missing"));
    // The tool is its own composition root: the station's store, loaded from its files.
    RosterService roster;
    QCoro::waitFor(roster.load());
    try {
        const WrittenFile written = writeStatusList(out, copiesOf(roster.students()));
        printJsonLine({{"file", written.path},
                       {"students", written.counts.students},
                       {"photographed", written.counts.photographed},
                       {"missing", written.counts.students - written.counts.photographed},
                       {"flagged", written.counts.flagged}});
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

const Registration reg{"status", "--out FILE.xlsx|FILE.csv",
                       "The photo-day status of the station's roster, as .xlsx or .csv.",
                       &setUpStatus, &runStatus};

}  // namespace

}  // namespace quorvel::tool
