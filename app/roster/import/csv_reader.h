#pragma once
// Comma-separated tables as spreadsheet programs save them: UTF-8 with or without a byte
// order mark, UTF-16 with one, or GB18030 (what a Chinese Excel writes by default), told
// apart from the bytes. Fields may be quoted ("a, b", "say ""hi"""), quoted fields may hold
// line breaks, and lines end in CR LF, LF or CR. As Excel reads them, a quote only opens a
// quoted field at the field's start: inside an unquoted field (王"五) it is a character. A table without a comma in its first line
// but with tabs is read as tab-separated (Excel's "Unicode text").
//
// Pure functions, safe on any thread.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "roster/import/table_rows.h"

namespace quorvel {

// The text of a table file, or nothing when the bytes are not text in any of the encodings
// above (a binary file named .csv).
std::optional<QString> decodeTableText(const QByteArray& bytes);

// The rows of the table, each with its non-empty fields as written (not trimmed) by column.
// Empty lines give no row. Throws std::runtime_error with "第 N 行的引号没有闭合" when a
// quoted field that starts on line N is still open at the end of the text, or with the
// table's limits (roster/import/table_rows.h).
QList<TableRow> parseCsv(const QString& text);

}  // namespace quorvel
