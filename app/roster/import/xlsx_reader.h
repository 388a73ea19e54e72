#pragma once
// Reads the cell texts of an Excel workbook's first worksheet (.xlsx: a zip of XML parts).
// The package is opened with roster/import/zip_archive.h; the workbook, its relationships, the
// shared strings and the sheet are unpacked and read with QXmlStreamReader. Inline strings,
// rich-text runs and formula results are read, phonetic guides are not. Whole numbers are
// given without a fraction or exponent (2024001, not 2.024001E6), so student numbers stored
// as numbers read as they show.
//
// A pure function, safe on any thread.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "roster/import/table_rows.h"

namespace quorvel {

// The sheet's rows that hold at least one value, top to bottom; in each, the cells that hold
// a value by column (A = 0). Truth values, errors and numbers are marked as no text; a
// merged range's value is spread over its rows and columns; control characters are dropped.
// `file` is the whole .xlsx file. Throws std::runtime_error with the operator text when it
// is damaged, encrypted, no workbook, or beyond the table's limits (table_rows.h; a part
// unpacked to more than ZipArchive::kMaxEntrySize among them).
QList<TableRow> readXlsxRows(const QByteArray& file);

}  // namespace quorvel
