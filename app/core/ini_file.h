#pragma once
// Reading an INI file as Windows programs write it: UTF-8 with or without a byte-order mark,
// or UTF-16 (Notepad's "Unicode", either byte order, with its mark). Every value is kept
// exactly as written between the '=' and the line's end, trimmed: backslashes and commas are
// plain characters, and only a pair of double quotes around the whole value is taken off.
// Keys of the [General] section, or before any section, are bare; others are
// "section/key". Lines starting with ';' or '#' are comments. Thread-safe.
#include <QHash>
#include <QString>
#include <optional>

namespace quorvel {

struct IniFile {
    bool exists = false;
    // Text that is no UTF-8 or UTF-16, or a line that is neither a section, a key=value, a
    // comment nor empty: the file is damaged and none of its values count.
    bool damaged = false;
    QHash<QString, QString> values;
};

IniFile readIniFile(const QString& path);

// The text of an INI file's bytes and the encoding they were in (a UTF-8 byte-order mark
// counts as part of the encoding), or nothing when they are no UTF-8 or UTF-16.
struct IniText {
    QString text;
    QByteArray byteOrderMark;  // as found: "", UTF-8's, or UTF-16's of either order
};
std::optional<IniText> decodeIniText(const QByteArray& bytes);

}  // namespace quorvel
