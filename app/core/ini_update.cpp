/*
 * Edits one section of an INI file line by line instead of rebuilding the file from parsed values,
 * which is how comments and other sections survive. The decoded lines are copied, replaced or
 * dropped on their way into a new list, which is encoded with the old byte-order mark and written
 * in one go. Headers and keys must be recognised here as readIniFile() does it, or a value would
 * land where the reader does not look.
 */
#include "core/ini_update.h"

#include <QFile>
#include <QStringEncoder>
#include <QStringList>
#include <algorithm>
#include <optional>

#include "core/atomic_file.h"
#include "core/ini_file.h"

namespace quorvel {

namespace {

// The section a header line opens ("" for General), or nothing for any other line.
std::optional<QString> sectionOf(QStringView line) {
    line = line.trimmed();
    if (!line.startsWith(QLatin1Char('[')) || !line.endsWith(QLatin1Char(']')))
        return std::nullopt;
    const QString name = line.sliced(1, line.size() - 2).trimmed().toString();
    return name.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 ? QString() : name;
}

// The key of a key=value line, else "".
QString keyOf(QStringView line) {
    line = line.trimmed();
    if (line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
        return {};
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals > 0 ? line.first(equals).trimmed().toString() : QString();
}

QString valueLine(const QPair<QString, QString>& entry) {
    QString value = entry.second;
    // A raw line break would end the value early, and the rest would be read as a line of its own,
    // which without a '=' makes the whole file damaged.
    value.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Quotes inside the value need no escaping, because the reader takes off only the outer pair.
    // They also keep blanks at either end from being trimmed.
    return entry.first + QStringLiteral("=\"") + value + QLatin1Char('"');
}

QByteArray encoded(const QString& text, const QByteArray& byteOrderMark) {
    QStringEncoder::Encoding encoding = QStringEncoder::Utf8;
    if (byteOrderMark == "\xFF\xFE")
        encoding = QStringEncoder::Utf16LE;
    else if (byteOrderMark == "\xFE\xFF")
        encoding = QStringEncoder::Utf16BE;
    // The encoder adds no byte-order mark by default, so the old one is put in front by hand.
    QStringEncoder encoder(encoding);
    return byteOrderMark + QByteArray(encoder.encode(text));
}

}  // namespace

bool updateIniSection(const QString& path, const QString& section,
                      const QList<QPair<QString, QString>>& values) {
    IniText ini;
    QFile file(path);
    // A missing file is no failure: the text and mark stay empty, and a new UTF-8 file is written.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const std::optional<IniText> decoded = decodeIniText(file.readAll());
        // Decoding finds only wrong bytes; the second check also finds lines of no known form.
        if (!decoded || readIniFile(path).damaged)
            return false;
        ini = *decoded;
    }
    const QString newline = ini.text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n")
                                                                       : QStringLiteral("\n");
    QStringList lines = ini.text.split(newline);
    // The write below adds a line end after the last line. Without this step the file would grow
    // by an empty line at each update.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the final line end
    const auto ours = [&](const QString& name) {
        return name.compare(section, Qt::CaseInsensitive) == 0;
    };

    QList<QPair<QString, QString>> missing = values;
    QStringList out;
    // An empty section name means the keys before the first header. That place exists in any file,
    // so no header has to be added for it.
    bool inSection = section.isEmpty();
    bool seen = inSection;
    const auto addMissing = [&] {
        for (const auto& entry : std::as_const(missing)) out << valueLine(entry);
        missing.clear();
    };
    QStringList written;
    // For example, with the section "a" and the values x=2 and y=3, the lines [a], x=1, [b] become
    // [a], x="2", y="3", [b].
    for (const QString& line : std::as_const(lines)) {
        if (const std::optional<QString> opened = sectionOf(line)) {
            // Keys still missing must go in before the next header, or they would belong to that
            // section.
            if (inSection)
                addMissing();
            inSection = ours(*opened);
            seen = seen || inSection;
            out << line;
            continue;
        }
        const QString key = inSection ? keyOf(line) : QString();
        const auto entry = std::find_if(values.cbegin(), values.cend(),
                                        [&](const auto& e) { return e.first == key; });
        // A repeat of a key already written matches neither branch and is dropped. The reader
        // takes the last line of a key, so an old repeat would override the new value.
        if (key.isEmpty() || entry == values.cend()) {
            out << line;
        } else if (!written.contains(key)) {
            out << valueLine(*entry);
            written << key;
            // Otherwise the key would be added a second time at the section's end.
            missing.removeIf([&](const auto& e) { return e.first == key; });
        }
    }
    if (!seen && !missing.isEmpty()) {
        if (!out.isEmpty() && !out.last().trimmed().isEmpty())
            out << QString();
        out << QLatin1Char('[') + section + QLatin1Char(']');
    }
    // Entries are left here when the section runs to the end of the file or its header was just
    // added.
    addMissing();
    writeFileAtomically(path, encoded(out.join(newline) + newline, ini.byteOrderMark));
    return true;
}

}  // namespace quorvel
