/*
 * Rewrites radical code points in a PDF's glyph-to-text map as the ideographs that share their
 * glyphs. ideographsOfRadicals first builds the table from the font by comparing glyph numbers,
 * and mapRadicalsToIdeographs then searches the bytes for the map sections and overwrites matching
 * entries. The search is for plain text, so it reaches only maps that are stored uncompressed.
 */
#include "class_sheet/pdf_text_map.h"

#include <QHash>
#include <QRawFont>
#include <QRegularExpression>
#include <QString>

namespace quorvel {

namespace {

constexpr char16_t kRadicalsFirst = 0x2E80;  // CJK Radicals Supplement, then Kangxi Radicals
constexpr char16_t kRadicalsLast = 0x2FDF;
constexpr char16_t kIdeographsFirst = 0x3400;  // Extension A, then the unified ideographs
constexpr char16_t kIdeographsLast = 0x9FFF;

QString codeRange(char16_t first, char16_t last) {
    QString text;
    // The counter is wider than char16_t so that the loop would also end for a range reaching
    // 0xFFFF, where a 16-bit counter wraps to 0.
    for (char32_t c = first; c <= last; ++c)
        text.append(QChar(char16_t(c)));
    return text;
}

// Radical → the ideograph drawn with the same glyph of the font.
QHash<char16_t, char16_t> ideographsOfRadicals(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    const QList<quint32> radicals = raw.glyphIndexesForString(codeRange(kRadicalsFirst, kRadicalsLast));
    QHash<quint32, char16_t> radicalOfGlyph;
    // The range has one UTF-16 unit per code point, so position i is code point first + i:
    // position 227 is U+2F63. Glyph 0 means the font lacks the character; keeping it would pair
    // missing radicals with missing ideographs.
    for (int i = 0; i < radicals.size(); ++i)
        if (radicals[i] != 0)
            radicalOfGlyph.insert(radicals[i], char16_t(kRadicalsFirst + i));
    QHash<char16_t, char16_t> ideographs;
    const QList<quint32> glyphs =
        raw.glyphIndexesForString(codeRange(kIdeographsFirst, kIdeographsLast));
    for (int i = 0; i < glyphs.size(); ++i) {
        const auto radical = radicalOfGlyph.constFind(glyphs[i]);
        // Where several ideographs share the glyph, the lowest code point is kept.
        if (radical != radicalOfGlyph.constEnd() && !ideographs.contains(*radical))
            ideographs.insert(*radical, char16_t(kIdeographsFirst + i));
    }
    return ideographs;
}

}  // namespace

void mapRadicalsToIdeographs(QByteArray& pdf, const QFont& font) {
    // Exactly four digits between the brackets: longer entries, such as surrogate pairs, do not
    // match and stay as they are.
    static const QRegularExpression code(QStringLiteral("<([0-9A-F]{4})>"));
    const QHash<char16_t, char16_t> ideographs = ideographsOfRadicals(font);
    // The map's destinations: "<first> <last> [<text> <text> …]" lines between beginbfrange
    // and endbfrange; the glyph numbers before the bracket stay as they are.
    for (qsizetype section = pdf.indexOf("beginbfrange"); section >= 0;
         section = pdf.indexOf("beginbfrange", section + 1)) {
        const qsizetype end = pdf.indexOf("endbfrange", section);
        if (end < 0)
            return;
        for (qsizetype open = pdf.indexOf('[', section); open >= 0 && open < end;
             open = pdf.indexOf('[', open + 1)) {
            const qsizetype close = pdf.indexOf(']', open);
            if (close < 0 || close > end)
                break;
            // Latin-1 turns each byte into one character, so a match position in `list` plus
            // `open` is the position in the file.
            const QString list = QString::fromLatin1(pdf.mid(open, close - open));
            for (const QRegularExpressionMatch& m : code.globalMatch(list)) {
                const char16_t value = char16_t(m.captured(1).toUShort(nullptr, 16));
                if (value < kRadicalsFirst || value > kRadicalsLast)
                    continue;
                const auto ideograph = ideographs.constFind(value);
                if (ideograph == ideographs.constEnd())
                    continue;
                const QByteArray hex =
                    QByteArray::number(uint(*ideograph), 16).toUpper().rightJustified(4, '0');
                // Four digits replace four, as in 2F63 to 751F, so `end`, `close` and the
                // remaining match positions stay valid while the loop edits the bytes.
                pdf.replace(open + m.capturedStart(1), 4, hex);
            }
        }
    }
}

}  // namespace quorvel
