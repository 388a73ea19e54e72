#pragma once
// Comma-separated tables as spreadsheet programs save them: UTF-8 with or without a byte
// order mark, UTF-16 with one, or GB18030 (what a Chinese Excel writes by default), told
// apart from the bytes. Fields may be quoted ("a, b", "say ""hi"""), quoted fields may hold
// line breaks, and lines end in CR LF, LF or CR. A table without a comma in its first line
// but with tabs is read as tab-separated (Excel's "Unicode text").
//
// Pure functions, safe on any thread.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace quorvel {

// The text of a table file, or nothing when the bytes are not text in any of the encodings
// above (a binary file named .csv).
std::optional<QString> decodeTableText(const QByteArray& bytes);

// The rows of the table, each the list of its fields as written (not trimmed). Empty lines
// give no row.
QList<QStringList> parseCsv(const QString& text);

}  // namespace quorvel
