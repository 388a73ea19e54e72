/*
 * Turns the bytes of an INI file into a flat table of keys and values. The bytes are decoded
 * first, with the encoding chosen by the byte-order mark, and the lines are then read in order
 * under the section last opened. One bad line discards the whole table, so callers must check
 * damaged to tell a spoiled file from an empty one.
 */
#include "core/ini_file.h"

#include <QFile>
#include <QStringDecoder>
#include <optional>

namespace quorvel {

std::optional<IniText> decodeIniText(const QByteArray& bytes) {
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    qsizetype skip = 0;
    // The mark is cut from the text, or it would stick to the first key. It is returned separately
    // so that a writer can put it back.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        skip = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringDecoder::Utf16LE;
        skip = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringDecoder::Utf16BE;
        skip = 2;
    }
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(QByteArrayView(bytes).sliced(skip));
    if (decoder.hasError())
        return std::nullopt;
    return IniText{std::move(text), bytes.first(skip)};
}

IniFile readIniFile(const QString& path) {
    IniFile ini;
    QFile file(path);
    // A file that exists but cannot be opened looks the same as a missing one: exists stays false.
    if (!file.open(QIODevice::ReadOnly))
        return ini;
    ini.exists = true;
    const std::optional<IniText> decoded = decodeIniText(file.readAll());
    if (!decoded) {
        ini.damaged = true;
        return ini;
    }
    QString section;
    for (QStringView line : QStringView(decoded->text).split(QLatin1Char('\n'))) {
        // Lines are split at '\n' alone, so this also takes off the '\r' of Windows line ends.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            section = line.sliced(1, line.size() - 2).trimmed().toString();
            if (section.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        // The first '=' ends the key: "a=b=c" gives the key "a" and the value "b=c". A line
        // without '=' or with nothing before it is damage.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QStringView key = equals > 0 ? line.first(equals).trimmed() : QStringView();
        if (key.isEmpty()) {
            ini.damaged = true;
            ini.values.clear();
            return ini;
        }
        QStringView value = line.sliced(equals + 1).trimmed();
        // The size check leaves a value that is a single quote as it is.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.sliced(1, value.size() - 2);
        // A later line with the same key replaces the earlier value.
        ini.values.insert(section.isEmpty() ? key.toString() : section + QLatin1Char('/') + key.toString(),
                          value.toString());
    }
    return ini;
}

}  // namespace quorvel
