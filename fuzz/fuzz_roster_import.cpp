// The whole spreadsheet import on any file (an .xlsx, a CSV or neither, told apart by the
// bytes): the column finder and importRoster either give batches of non-empty names or refuse
// with an operator text; time and memory stay within a fixed multiple of the input.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "bounded_run.h"
#include "roster/import/roster_import.h"
#include "roster/import/table_rows.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("名单"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
            std::abort();
    }
    fuzz::runWithinBounds(size, fuzz::kImportBounds, [&] {
        try {
            const RosterImport imported = importRoster(path);
            if (imported.batches.isEmpty() || imported.skippedCells < 0)
                std::abort();
            for (const ImportBatch& batch : imported.batches)
                for (const ImportedStudent& student : batch.students)
                    if (student.name.isEmpty() || student.name.size() > kMaxCellText)
                        std::abort();
        } catch (const std::runtime_error&) {
        }
    });
    return 0;
}
