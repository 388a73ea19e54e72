#include "roster/import/roster_columns.h"

#include <QRegularExpression>

#include "core/white_space.h"

namespace quorvel {

namespace {

// Titles ("七年级1班学生名单", a school's name, a date) rarely take more rows than this.
constexpr qsizetype kHeaderSearchRows = 10;

bool isNameHeader(const QString& cell) {
    return cell.endsWith(QStringLiteral("姓名")) && cell.size() <= 6;
}

std::optional<RosterColumns> fromHeader(const QList<QStringList>& rows) {
    for (qsizetype r = 0; r < rows.size() && r < kHeaderSearchRows; ++r) {
        RosterColumns columns;
        for (qsizetype c = 0; c < rows[r].size(); ++c) {
            const QString cell = withoutWhiteSpace(rows[r][c]);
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

std::optional<RosterColumns> fromNames(const QList<QStringList>& rows) {
    static const QRegularExpression chineseName(QStringLiteral("^\\p{Han}{2,4}$"));
    qsizetype width = 0;
    for (const QStringList& row : rows) width = std::max(width, row.size());
    for (qsizetype c = 0; c < width; ++c) {
        qsizetype filled = 0;
        qsizetype names = 0;
        for (const QStringList& row : rows) {
            const QString cell = withoutWhiteSpace(row.value(c));
            if (cell.isEmpty())
                continue;
            ++filled;
            if (chineseName.match(cell).hasMatch())
                ++names;
        }
        if (names > 0 && names * 2 > filled) {
            RosterColumns columns;
            columns.name = c;
            return columns;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<RosterColumns> findRosterColumns(const QList<QStringList>& rows) {
    if (std::optional<RosterColumns> columns = fromHeader(rows))
        return columns;
    return fromNames(rows);
}

}  // namespace quorvel
