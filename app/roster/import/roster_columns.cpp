/*
 * Decides which column of a table holds the names, first from a header row and, failing that, from
 * what the cells contain. Row indexes refer to the list as passed in, so a caller must not add or
 * drop rows between the search and their use. The content search fills in the name column alone.
 */
#include "roster/import/roster_columns.h"

#include <QRegularExpression>
#include <map>

#include "core/white_space.h"

namespace quorvel {

namespace {

// Titles ("七年级1班学生名单", a school's name, a date) rarely take more rows than this.
constexpr qsizetype kHeaderSearchRows = 10;

// At most four characters may stand before 姓名, so a long sentence that happens to end in it is no
// header.
bool isNameHeader(const QString& cell) {
    return cell.endsWith(QStringLiteral("姓名")) && cell.size() <= 6;
}

std::optional<RosterColumns> fromHeader(const QList<TableRow>& rows) {
    for (qsizetype r = 0; r < rows.size() && r < kHeaderSearchRows; ++r) {
        // Starts afresh in each row, so a 班级 in a title row never combines with a 姓名 further down.
        RosterColumns columns;
        for (const TableCell& tableCell : rows[r].cells) {
            const qsizetype c = tableCell.column;
            const QString cell = withoutWhiteSpace(tableCell.text);
            if (columns.name < 0 && isNameHeader(cell))
                columns.name = c;
            else if (columns.classCode < 0 &&
                     (cell.endsWith(QStringLiteral("班级")) || cell == QStringLiteral("班别")))
                columns.classCode = c;
            else if (columns.grade < 0 && cell == QStringLiteral("年级"))
                columns.grade = c;
            else if (columns.studentId < 0 && cell.contains(QStringLiteral("学号")))
                columns.studentId = c;
        }
        if (columns.name >= 0) {
            columns.headerRow = r;
            return columns;
        }
    }
    return std::nullopt;
}

// Each cell is looked at once, whatever the columns it lies in.
std::optional<RosterColumns> fromNames(const QList<TableRow>& rows) {
    static const QRegularExpression chineseName(QStringLiteral("^\\p{Han}{2,4}$"));
    struct Counts {
        qsizetype filled = 0;
        qsizetype names = 0;
    };
    std::map<qsizetype, Counts> columns;
    for (const TableRow& row : rows)
        for (const TableCell& cell : row.cells) {
            const QString text = withoutWhiteSpace(cell.text);
            if (text.isEmpty())
                continue;
            Counts& counts = columns[cell.column];
            ++counts.filled;
            // Numbers have already counted as filled, so they weigh against the column.
            if (cell.isText && chineseName.match(text).hasMatch())
                ++counts.names;
        }
    // The map is ordered, so the leftmost candidate wins. More than half must be names: 4 of 7
    // filled cells pass (8 > 7), 3 of 6 do not.
    for (const auto& [column, counts] : columns)
        if (counts.names > 0 && counts.names * 2 > counts.filled) {
            RosterColumns found;
            found.name = column;
            return found;
        }
    return std::nullopt;
}

}  // namespace

std::optional<RosterColumns> findRosterColumns(const QList<TableRow>& rows) {
    if (std::optional<RosterColumns> columns = fromHeader(rows))
        return columns;
    return fromNames(rows);
}

}  // namespace quorvel
