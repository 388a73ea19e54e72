/*
 * Collects cells into rows sorted by column and throws once a limit is crossed. A reader calls
 * beginRow, then addCell for the row's cells in whatever order, then endRow, which sorts the row,
 * drops duplicate columns and stores it. The binary searches in cellAt and spreadCell rely on that
 * order.
 */
#include "roster/import/table_rows.h"

#include <algorithm>
#include <stdexcept>

namespace quorvel {

namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}

// A bell or a backspace in a cell means nothing to a name; tabs and line breaks are white
// space, which names lose anyway.
QString withoutControlCharacters(QString text) {
    text.removeIf([](QChar c) {
        return c.category() == QChar::Other_Control && c != QLatin1Char('\t') &&
               c != QLatin1Char('\n') && c != QLatin1Char('\r');
    });
    return text;
}

bool byColumn(const TableCell& a, const TableCell& b) { return a.column < b.column; }

}  // namespace

const TableCell* cellAt(const TableRow& row, qsizetype column) {
    const auto at = std::lower_bound(row.cells.begin(), row.cells.end(), TableCell{column, {}},
                                     byColumn);
    return at != row.cells.end() && at->column == column ? &*at : nullptr;
}

// cellsInRow includes the cell about to be added, so the 256th passes and the 257th throws. The
// table's total also counts duplicates that endRow later drops, and it never goes down.
void TableCollector::countCell(qsizetype line, qsizetype cellsInRow) {
    if (cellsInRow > kMaxRowCells)
        fail(QStringLiteral("表格第 %1 行超过 %2 格，请只保留学生名单后再导入")
                 .arg(line)
                 .arg(kMaxRowCells));
    if (++m_cells > kMaxTableCells)
        fail(QStringLiteral("表格超过 %1 格，请只保留学生名单后再导入").arg(kMaxTableCells));
}

void TableCollector::addCell(qsizetype column, QString text, bool isText) {
    // Measured before control characters are dropped, so they count towards the limit.
    if (text.size() > kMaxCellText)
        fail(QStringLiteral("表格第 %1 行有一格超过 %2 个字，请只保留学生名单后再导入")
                 .arg(m_line)
                 .arg(kMaxCellText));
    text = withoutControlCharacters(std::move(text));
    if (text.isEmpty())
        return;
    countCell(m_line, m_current.size() + 1);
    m_current.append({column, std::move(text), isText});
}

void TableCollector::endRow() {
    if (m_current.isEmpty())
        return;
    if (m_rows.size() >= kMaxTableRows)
        fail(QStringLiteral("表格超过 %1 行，请只保留学生名单后再导入").arg(kMaxTableRows));
    // The stable sort keeps cells of one column in the order added, and unique keeps the first:
    // columns 2, 0, 2 become 0 and the earlier 2.
    std::stable_sort(m_current.begin(), m_current.end(), byColumn);
    m_current.erase(std::unique(m_current.begin(), m_current.end(),
                                [](const TableCell& a, const TableCell& b) {
                                    return a.column == b.column;
                                }),
                    m_current.end());
    m_rows.append({m_line, std::move(m_current)});
    m_current.clear();
}

void TableCollector::spreadCell(TableRow& row, qsizetype column, const QString& text,
                                bool isText) {
    const auto at = std::lower_bound(row.cells.begin(), row.cells.end(), TableCell{column, {}},
                                     byColumn);
    if (at != row.cells.end() && at->column == column)
        return;
    // Reported under the row's own line, since m_line still names the last row begun.
    countCell(row.line, row.cells.size() + 1);
    // The search stopped at the first larger column, so inserting there keeps the columns
    // ascending. The text is stored as given, without addCell's length check or clean-up.
    row.cells.insert(at, {column, text, isText});
}

}  // namespace quorvel
