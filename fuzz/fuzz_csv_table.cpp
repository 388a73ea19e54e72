// The CSV reader on any bytes: the text decoder and the table parser either give rows of
// non-empty cells in ascending columns, each within the table's limits, or refuse with an
// operator text; time and memory stay within a fixed multiple of the input.
#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include "bounded_run.h"
#include "roster/import/csv_reader.h"

using namespace quorvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    fuzz::runWithinBounds(size, fuzz::kImportBounds, [&] {
        const std::optional<QString> text = decodeTableText(bytes);
        if (!text)
            return;
        try {
            const QList<TableRow> rows = parseCsv(*text);
            if (rows.size() > kMaxTableRows)
                std::abort();
            for (const TableRow& row : rows) {
                if (row.cells.isEmpty() || row.cells.size() > kMaxRowCells)
                    std::abort();
                for (qsizetype i = 0; i < row.cells.size(); ++i)
                    if (row.cells[i].text.isEmpty() || row.cells[i].text.size() > kMaxCellText ||
                        (i > 0 && row.cells[i - 1].column >= row.cells[i].column))
                        std::abort();
            }
        } catch (const std::runtime_error&) {
        }
    });
    return 0;
}
