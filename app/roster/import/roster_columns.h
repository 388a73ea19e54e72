#pragma once
// Finds the columns of a class list in a table read from a spreadsheet.
//
// A header row is one of the first rows (titles may stand above it) with a cell 姓名 or
// ending in 姓名 (学生姓名); in it, a cell ending in 班级 (班级, 年班级) or 班别 is the class
// column, 年级 a separate grade column, and a cell holding 学号 the student-number column.
// Without a header row, the first column whose non-empty cells are mostly two to four
// Chinese characters is the name column, and there are no others.
//
// Pure functions, safe on any thread.
#include <QList>
#include <optional>

#include "roster/import/table_rows.h"

namespace quorvel {

struct RosterColumns {
    qsizetype headerRow = -1;  // row index of the header; -1 when the table has none
    qsizetype name = -1;
    qsizetype classCode = -1;  // -1 when absent, like the two below
    qsizetype grade = -1;
    qsizetype studentId = -1;
};

// Nothing when no name column can be found.
std::optional<RosterColumns> findRosterColumns(const QList<TableRow>& rows);

}  // namespace quorvel
