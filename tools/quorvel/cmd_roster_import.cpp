// quorvel roster-import FILE — reads a class list from a spreadsheet (.xlsx or .csv) and
// prints the batches an import would offer, as one JSON object:
//   {"batches":[{"classCode":"71","students":[{"name":"李明","studentId":"2024002"},…]},…]}
// ("studentId" only where the file gives one). The roster is not touched. A file that
// cannot be imported prints its message to stderr and exits 1; bad usage exits 2.
#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>
#include <exception>

#include "command.h"
#include "roster/import/roster_import.h"

namespace quorvel::tool {

namespace {

QJsonObject batchJson(const ImportBatch& batch) {
    QJsonArray students;
    for (const ImportedStudent& student : batch.students) {
        QJsonObject entry{{"name", student.name}};
        if (student.studentId)
            entry.insert(QStringLiteral("studentId"), *student.studentId);
        students.append(entry);
    }
    return {{"classCode", batch.classCode}, {"students", students}};
}

int runRosterImport(const QCommandLineParser& parser) {
    const QStringList args = operands(parser);
    if (args.size() != 1)
        return usageError(parser, QStringLiteral("quorvel roster-import: give exactly one file"));
    try {
        const RosterImport imported = importRoster(args.first());
        QJsonArray batches;
        for (const ImportBatch& batch : imported.batches)
            batches.append(batchJson(batch));
        printJsonLine({{"batches", batches}, {"skippedCells", imported.skippedCells}});
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

const Registration reg{"roster-import", "FILE",
                       "The class-list batches an import of a .xlsx or .csv file would offer, "
                       "as one JSON object.",
                       nullptr, &runRosterImport};

}  // namespace

}  // namespace quorvel::tool
