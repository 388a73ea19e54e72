#pragma once
// Test support: real .xlsx workbooks written with libxlsxwriter (through the
// quorvel_xlsx_writer program beside the tests), and CSV text as spreadsheet programs save it.
#include <QList>
#include <QString>
#include <QVariant>

namespace quorvel::test {

// One worksheet row: a QString cell is a text, a number cell a number, a QStringList cell
// one text in several formatted runs (rich text), an invalid QVariant an empty cell.
using SheetRow = QList<QVariant>;

struct XlsxOptions {
    // libxlsxwriter's constant-memory mode writes inline strings instead of a shared table.
    bool inlineStrings = false;
    // A second worksheet after the first, to show that only the first is read.
    QList<SheetRow> secondSheet;
};

// Writes the workbook; false when libxlsxwriter fails.
bool writeXlsx(const QString& path, const QList<SheetRow>& rows, const XlsxOptions& options = {});

// A workbook written by hand, for what libxlsxwriter does not write (truth values, errors,
// merged ranges, control characters, far columns): `sheetData` is the worksheet's XML
// between <worksheet> and </worksheet>, `sharedStrings` the <si> items of the shared string
// table (none when empty). Entries are stored, not compressed.
QByteArray handWrittenXlsx(const QByteArray& sheetData, const QByteArray& sharedStrings = {});

// The rows as CSV text: fields with a comma, a quote or a line break are quoted.
QString csvText(const QList<QStringList>& rows);

}  // namespace quorvel::test
