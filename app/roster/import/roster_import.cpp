/*
 * Reads a class list file into batches of students. The leading bytes choose the reader, both
 * readers yield the same kind of rows, and the column search then tells where names, classes and
 * numbers stand. Each row after the header gives one student, filed under the code its cells
 * produce, or is passed over. Failures are thrown, so a caller gets a whole result or none.
 */
#include "roster/import/roster_import.h"

#include <QDir>
#include <algorithm>
#include <stdexcept>

#include "core/file_bytes.h"
#include "core/white_space.h"
#include "roster/class_code_text.h"
#include "roster/import/csv_reader.h"
#include "roster/import/roster_columns.h"
#include "roster/import/xlsx_reader.h"

namespace quorvel {

namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

const QByteArray kZipMagic("PK\x03\x04", 4);
// Compound files: old .xls workbooks, and .xlsx workbooks once Excel encrypts them.
const QByteArray kCompoundMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

bool isEncryptedPackage(const QByteArray& bytes) {
    // The stream that holds an encrypted package's key data, as named in the compound
    // file's directory (UTF-16LE).
    static const QByteArray encryptionInfo = [] {
        QByteArray name;
        // UTF-16LE writes an ASCII character as its byte and a zero byte, so the 14 characters
        // become 28 bytes.
        for (char c : QByteArrayLiteral("EncryptionInfo")) name.append(c).append('\0');
        return name;
    }();
    return bytes.contains(encryptionInfo);
}

QList<TableRow> readTable(const QByteArray& bytes) {
    if (bytes.startsWith(kZipMagic))
        return readXlsxRows(bytes);
    if (bytes.startsWith(kCompoundMagic)) {
        if (isEncryptedPackage(bytes))
            fail(QStringLiteral("表格设有打开密码，请在 Excel 中取消密码后再导入"));
        fail(QStringLiteral(
            "这是旧版 Excel（.xls）文件，请在 Excel 中另存为 .xlsx 或 CSV 后再导入"));
    }
    const std::optional<QString> text = decodeTableText(bytes);
    // Text never holds a NUL byte outside UTF-16, which carries a byte order mark.
    if (!text && bytes.contains('\0'))
        fail(QStringLiteral("只支持 Excel（.xlsx）和 CSV 表格"));
    if (!text)
        fail(QStringLiteral("CSV 表格的文字编码无法识别（既不是 UTF-8 也不是 GB18030），"
                            "请在 Excel 中另存为“CSV UTF-8（逗号分隔）”后再导入"));
    return parseCsv(*text);
}

// The collector drops empty cells but keeps those holding only spaces, so a row can still be blank
// here.
bool isBlank(const TableRow& row) {
    for (const TableCell& cell : row.cells)
        if (!withoutWhiteSpace(cell.text).isEmpty())
            return false;
    return true;
}

// A column of -1 and a cell that is not there both read as empty, so callers need not ask whether
// the table has that column.
QString cell(const TableRow& row, qsizetype column) {
    const TableCell* found = column < 0 ? nullptr : cellAt(row, column);
    return found ? withoutWhiteSpace(found->text) : QString();
}

}  // namespace

RosterImport importRoster(const QString& path) {
    const std::optional<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        fail(QStringLiteral("无法打开文件：") + QDir::toNativeSeparators(path));
    QList<TableRow> rows = readTable(*bytes);
    // Must come before the column search, whose headerRow is an index into this list. It also
    // keeps blank rows from using up the rows searched for a header.
    rows.removeIf(isBlank);
    if (rows.isEmpty())
        fail(QStringLiteral("表格是空的"));
    const std::optional<RosterColumns> columns = findRosterColumns(rows);
    if (!columns)
        fail(QStringLiteral("表格中找不到姓名列：请在第一行写上“姓名”"));

    const QString nameHeader =
        columns->headerRow < 0 ? QString() : cell(rows[columns->headerRow], columns->name);
    RosterImport result;
    QList<ImportBatch>& batches = result.batches;
    // Without a header, headerRow is -1 and reading starts at row 0.
    for (qsizetype r = columns->headerRow + 1; r < rows.size(); ++r) {
        const TableRow& row = rows[r];
        const QString name = cell(row, columns->name);
        // A header repeated further down (lists pasted one below the other) is no student.
        if (name.isEmpty() || name == nameHeader)
            continue;
        // The cell exists here: a missing one would have given an empty name above.
        if (!cellAt(row, columns->name)->isText) {
            ++result.skippedCells;
            continue;
        }
        const QString id = cell(row, columns->studentId);
        const QString code =
            classCodeFromText(cell(row, columns->grade), cell(row, columns->classCode));
        // An empty code makes a batch like any other, holding the students whose cells gave no
        // class.
        auto batch = std::find_if(batches.begin(), batches.end(),
                                  [&](const ImportBatch& b) { return b.classCode == code; });
        // Inserting may move the list's storage, so the iterator is taken anew from insert.
        if (batch == batches.end())
            batch = batches.insert(batches.end(), ImportBatch{code, {}});
        batch->students.append({name, id.isEmpty() ? std::nullopt : std::optional<QString>(id)});
    }
    if (batches.isEmpty())
        fail(QStringLiteral("姓名列中没有姓名"));
    return result;
}

}  // namespace quorvel
