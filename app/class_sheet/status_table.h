#pragma once
// The photo-day status list as a table, the same for the .xlsx and the .csv file: a header
// row, then one row per student, class by class (ascending code, students without a class
// last), in roster order inside a class. Columns: class, seq, name, 学号, photographed
// (是/否), photo file, checks passed (是/否/— when no checks were made), failed checks.
// Pure functions, safe on any thread.
#include <QList>
#include <QString>
#include <QVariant>

#include "class_sheet/photo_day_status.h"

namespace quorvel {

// Each cell a QString, except the seq: a qint64 (a number in the workbook).
using StatusRow = QList<QVariant>;

QList<StatusRow> statusTable(const QList<PhotoDayEntry>& entries);

// The table as CSV for spreadsheet programs: UTF-8 with a byte order mark (which tells Excel
// the encoding), CRLF line ends, fields with a comma, quote or line break quoted.
QByteArray statusCsv(const QList<StatusRow>& table);

}  // namespace quorvel
