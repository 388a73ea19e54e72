#pragma once
// A table read from a spreadsheet file, bounded by what a class list can be: rows hold only
// the cells that hold something (a value in column XFD costs one cell, not 16 384), and the
// reader stops with the operator's text at the first limit crossed, before the work grows
// with it. The .xlsx and the CSV reader both fill a table through TableCollector.
//
// Values, safe on any thread.
#include <QList>
#include <QString>

namespace quorvel {

// Limits of an importable class list, each with its own message (TableCollector's).
inline constexpr qsizetype kMaxTableRows = 20'000;
inline constexpr qsizetype kMaxRowCells = 256;
inline constexpr qsizetype kMaxTableCells = 200'000;
inline constexpr qsizetype kMaxCellText = 256;

struct TableCell {
    qsizetype column = 0;  // A = 0
    QString text;          // control characters dropped
    // False for a spreadsheet's truth values, errors and numbers (dates among them): never
    // a name.
    bool isText = true;
};

struct TableRow {
    qsizetype line = 0;      // 1-based row (or line) number in the file, for messages
    QList<TableCell> cells;  // ascending columns, each column once, none empty
};

// The cell of the row in that column; nothing when the row has none there.
const TableCell* cellAt(const TableRow& row, qsizetype column);

// Gathers cells row by row and enforces the limits. Each limit crossed throws
// std::runtime_error with its text, naming the row where one row is at fault.
class TableCollector {
public:
    // Starts a row at this 1-based row (or line) number of the file.
    void beginRow(qsizetype line) { m_line = line; }
    // A cell of the current row; an empty text (after dropping control characters) is no
    // cell. A second cell in the same column is ignored.
    void addCell(qsizetype column, QString text, bool isText = true);
    // Ends the current row, kept when it has a cell.
    void endRow();
    // The rows so far, in the order they ended.
    QList<TableRow>& rows() { return m_rows; }
    // Adds a cell to a row already ended (a merged range spread over its rows); counts
    // against the same limits.
    void spreadCell(TableRow& row, qsizetype column, const QString& text, bool isText);

private:
    void countCell(qsizetype line, qsizetype cellsInRow);

    QList<TableRow> m_rows;
    QList<TableCell> m_current;
    qsizetype m_line = 1;
    qsizetype m_cells = 0;
};

}  // namespace quorvel
