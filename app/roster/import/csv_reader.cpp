#include "roster/import/csv_reader.h"

#include <QStringDecoder>
#include <stdexcept>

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

QList<TableRow> parseCsv(const QString& text) {
    const QChar separator = separatorOf(text);
    TableCollector table;
    QString field;
    qsizetype column = 0;
    qsizetype line = 1;
    qsizetype quoteLine = 0;  // the line where the open quoted field began; 0 when none
    bool atFieldStart = true;
    const auto endField = [&] {
        table.addCell(column++, field);
        field.clear();
        atFieldStart = true;
    };
    const auto endRow = [&] {
        endField();
        table.endRow();
        column = 0;
    };
    table.beginRow(line);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        const bool lineBreak = c == QLatin1Char('\r') || c == QLatin1Char('\n');
        if (lineBreak && c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        if (quoteLine > 0) {
            if (lineBreak) {
                field.append(QLatin1Char('\n'));
                ++line;
            } else if (c != QLatin1Char('"')) {
                field.append(c);
            } else if (i + 1 < n && text[i + 1] == QLatin1Char('"')) {
                field.append(text[++i]);
            } else {
                quoteLine = 0;
            }
            continue;
        }
        if (c == QLatin1Char('"') && atFieldStart) {
            quoteLine = line;
            atFieldStart = false;
        } else if (c == separator) {
            endField();
        } else if (lineBreak) {
            endRow();
            table.beginRow(++line);
        } else {
            field.append(c);
            atFieldStart = false;
        }
    }
    if (quoteLine > 0)
        throw std::runtime_error(
            QStringLiteral("第 %1 行的引号没有闭合").arg(quoteLine).toStdString());
    // A file may end without a line break.
    endRow();
    return std::move(table.rows());
}

}  // namespace quorvel
