#include "roster/import/csv_reader.h"

#include <QStringDecoder>

namespace quorvel {

namespace {

// The bytes are the whole file: a sequence cut off at its end is an error, not a remainder.
constexpr QStringConverter::Flags kWhole = QStringConverter::Flag::Stateless;

std::optional<QString> decodeStrictly(QStringDecoder decoder, QByteArrayView bytes) {
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QChar separatorOf(const QString& text) {
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const QStringView firstLine = QStringView(text).left(end < 0 ? text.size() : end);
    if (!firstLine.contains(QLatin1Char(',')) && firstLine.contains(QLatin1Char('\t')))
        return QLatin1Char('\t');
    return QLatin1Char(',');
}

}  // namespace

std::optional<QString> decodeTableText(const QByteArray& bytes) {
    // A NUL byte never appears in UTF-8 or GB18030 text; UTF-16 files carry a byte order mark.
    const std::optional<QStringConverter::Encoding> marked =
        QStringConverter::encodingForData(bytes);
    if (marked) {
        std::optional<QString> text = decodeStrictly(QStringDecoder(*marked, kWhole), bytes);
        if (text && text->startsWith(QChar(0xFEFF)))
            text->remove(0, 1);
        return text;
    }
    if (bytes.contains('\0'))
        return std::nullopt;
    // Valid UTF-8 is almost never meant as GB18030: its multi-byte patterns rarely form
    // sensible Chinese there, while GB18030 text is rarely valid UTF-8.
    if (std::optional<QString> text =
            decodeStrictly(QStringDecoder(QStringDecoder::Utf8, kWhole), bytes))
        return text;
    return decodeStrictly(QStringDecoder("GB18030", kWhole), bytes);
}

QList<QStringList> parseCsv(const QString& text) {
    const QChar separator = separatorOf(text);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    bool rowHasContent = false;
    const auto endField = [&] {
        row.append(field);
        field.clear();
    };
    const auto endRow = [&] {
        endField();
        if (rowHasContent)
            rows.append(row);
        row.clear();
        rowHasContent = false;
    };
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c != QLatin1Char('"'))
                field.append(c);
            else if (i + 1 < n && text[i + 1] == QLatin1Char('"'))
                field.append(text[++i]);
            else
                quoted = false;
            continue;
        }
        if (c == QLatin1Char('"')) {
            quoted = true;
            rowHasContent = true;
        } else if (c == separator) {
            endField();
            rowHasContent = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
            endRow();
        } else {
            field.append(c);
            rowHasContent = true;
        }
    }
    // A file may end without a line break, or inside an unclosed quote: keep what it holds.
    endRow();
    return rows;
}

}  // namespace quorvel
