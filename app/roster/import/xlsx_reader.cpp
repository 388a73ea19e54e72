#include "roster/import/xlsx_reader.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>

#include "roster/import/zip_archive.h"

namespace quorvel {

namespace {

[[noreturn]] void fail(const QString& text) {
    throw std::runtime_error(text.toStdString());
}
[[noreturn]] void damaged() {
    fail(QStringLiteral("表格文件已损坏，无法读取"));
}
[[noreturn]] void notAWorkbook() {
    fail(QStringLiteral("该文件不是 Excel 工作簿（.xlsx）"));
}

[[noreturn]] void failWith(const ZipError& error) {
    switch (error.kind()) {
        case ZipError::Kind::Encrypted:
            fail(QStringLiteral("表格设有打开密码，请在 Excel 中取消密码后再导入"));
        case ZipError::Kind::Unsupported:
            fail(QStringLiteral("表格文件的压缩格式不受支持，请在 Excel 中另存为 .xlsx 后再导入"));
        case ZipError::Kind::TooLarge:
            fail(QStringLiteral("表格文件解压后超过 %1 MB，请只保留学生名单后再导入")
                     .arg(ZipArchive::kMaxEntrySize >> 20));
        case ZipError::Kind::Damaged:
            break;
    }
    damaged();
}

bool isControlCharacter(quint32 c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The XML without the control characters XML does not allow, written as bytes or as
// character references (&#x7;): programs that fill workbooks write them, Excel reads past
// them, and a name has no use for them.
QByteArray withoutControlCharacters(const QByteArray& xml) {
    QByteArray clean;
    clean.reserve(xml.size());
    const qsizetype n = xml.size();
    for (qsizetype i = 0; i < n; ++i) {
        const uchar c = uchar(xml[i]);
        if (isControlCharacter(c))
            continue;
        if (c == '&' && i + 2 < n && xml[i + 1] == '#') {
            // &#7; or &#x7;: up to eight digits, then ';'.
            const bool hex = xml[i + 2] == 'x' || xml[i + 2] == 'X';
            const qsizetype digits = i + (hex ? 3 : 2);
            qsizetype end = digits;
            while (end < n && end - digits < 8 &&
                   (hex ? std::isxdigit(uchar(xml[end])) : std::isdigit(uchar(xml[end]))))
                ++end;
            bool ok = false;
            const quint32 value = xml.mid(digits, end - digits).toUInt(&ok, hex ? 16 : 10);
            if (ok && end < n && xml[end] == ';' && isControlCharacter(value)) {
                i = end;
                continue;
            }
        }
        clean.append(char(c));
    }
    return clean;
}

// A reader over the XML of one part of the package, unpacked whole. Part names are
// case-insensitive in Office packages. Nothing when the package has no such part.
std::unique_ptr<QXmlStreamReader> openPart(const ZipArchive& zip, const QString& name) {
    const ZipArchive::Entry* entry = zip.find(name);
    if (!entry)
        return nullptr;
    try {
        return std::make_unique<QXmlStreamReader>(withoutControlCharacters(zip.read(*entry)));
    } catch (const ZipError& error) {
        failWith(error);
    }
}

void checkXml(const QXmlStreamReader& xml) {
    if (xml.hasError())
        damaged();
}

struct Relationship {
    QString type;
    QString target;  // part name inside the package
};

// "xl/workbook.xml" → "xl/_rels/workbook.xml.rels"; "" (the package) → "_rels/.rels".
QString relationshipsPart(const QString& part) {
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

QString resolveTarget(const QString& source, const QString& target) {
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = source.lastIndexOf(QLatin1Char('/'));
    return QDir::cleanPath(source.left(slash + 1) + target);
}

// The relationships of a part by their ids; empty when it has none.
QHash<QString, Relationship> relationshipsOf(const ZipArchive& zip, const QString& source) {
    QHash<QString, Relationship> result;
    const std::unique_ptr<QXmlStreamReader> part = openPart(zip, relationshipsPart(source));
    if (!part)
        return result;
    QXmlStreamReader& xml = *part;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Relationship")) {
            const QXmlStreamAttributes a = xml.attributes();
            result.insert(a.value(QLatin1String("Id")).toString(),
                          {a.value(QLatin1String("Type")).toString(),
                           resolveTarget(source, a.value(QLatin1String("Target")).toString())});
        }
    }
    checkXml(xml);
    return result;
}

std::optional<Relationship> firstOfType(const QHash<QString, Relationship>& relationships,
                                        QLatin1String typeEnd) {
    for (const Relationship& r : relationships)
        if (r.type.endsWith(typeEnd))
            return r;
    return std::nullopt;
}

// The relationship id of the workbook's first sheet, in the workbook's own order.
QString firstSheetId(QXmlStreamReader& xml) {
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
            for (const QXmlStreamAttribute& a : xml.attributes())
                if (a.name() == QLatin1String("id") && !a.namespaceUri().isEmpty())
                    return a.value().toString();
    }
    checkXml(xml);
    notAWorkbook();
}

// Text of the <t> elements inside the current element (<si> or <is>), leaving out phonetic
// runs (<rPh>). Returns at the element's end tag.
QString stringItem(QXmlStreamReader& xml) {
    QString text;
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t")) {
                const QString t = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
                if (!phonetic)
                    text += t;
            }
        } else if (xml.isEndElement()) {
            --depth;
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
        }
    }
    return text;
}

QStringList sharedStrings(const ZipArchive& zip, const QString& name) {
    QStringList strings;
    const std::unique_ptr<QXmlStreamReader> part = openPart(zip, name);
    if (!part)
        return strings;
    QXmlStreamReader& xml = *part;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.append(stringItem(xml));
    }
    checkXml(xml);
    return strings;
}

// A cell reference: "C12" is column 2, row 12. Column -1 when the reference has no column
// letters, row 0 when it has no row number.
struct CellReference {
    int column = -1;
    qsizetype row = 0;
};

CellReference referenceOf(QStringView reference) {
    CellReference result;
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && i < 3; ++i) {
        const char16_t c = reference[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c - u'A' + 1);
    }
    if (i > 0)
        result.column = column - 1;
    bool ok = false;
    const qsizetype row = reference.mid(i).toLongLong(&ok);
    if (ok && row > 0)
        result.row = row;
    return result;
}

QString numberText(const QString& raw) {
    bool ok = false;
    const double value = raw.toDouble(&ok);
    if (ok && std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return raw;
}

struct CellValue {
    QString text;
    bool isText = true;
};

// The value of the current <c> element, read to its end tag. Shared strings are handed on
// as the table's own string (QString shares it), never copied per cell.
CellValue cellValue(QXmlStreamReader& xml, const QStringList& shared) {
    const QString type = xml.attributes().value(QLatin1String("t")).toString();
    QString value;
    bool hasValue = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("c"))
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("v")) {
            value = xml.readElementText();
            hasValue = true;
        } else if (xml.name() == QLatin1String("is")) {
            value = stringItem(xml);
            hasValue = true;
        }
    }
    if (!hasValue)
        return {};
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.toInt(&ok);
        if (!ok || index < 0 || index >= shared.size())
            damaged();
        return {shared[index], true};
    }
    if (type.isEmpty() || type == QLatin1String("n"))
        return {numberText(value), false};
    // str (a formula's text) and inlineStr are texts; b (TRUE/FALSE) and e (#DIV/0!) not.
    return {value, type == QLatin1String("str") || type == QLatin1String("inlineStr")};
}

// A merged range: its first cell's value shows over all of it.
struct MergedRange {
    CellReference first, last;
};

std::optional<MergedRange> mergedRange(QStringView ref) {
    const qsizetype colon = ref.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return std::nullopt;
    const MergedRange range{referenceOf(ref.left(colon)), referenceOf(ref.mid(colon + 1))};
    if (range.first.column < 0 || range.first.row == 0 || range.last.column < range.first.column ||
        range.last.row < range.first.row)
        return std::nullopt;
    return range;
}

// Spreads each merged range's value over the rows of the range that hold cells: a class
// code merged down its class's rows belongs to every one of them.
void spreadMerged(TableCollector& table, const QList<MergedRange>& ranges) {
    QList<TableRow>& rows = table.rows();
    const auto rowAt = [&rows](qsizetype line) {
        return std::lower_bound(rows.begin(), rows.end(), line,
                                [](const TableRow& row, qsizetype l) { return row.line < l; });
    };
    for (const MergedRange& range : ranges) {
        const auto top = rowAt(range.first.row);
        if (top == rows.end() || top->line != range.first.row)
            continue;
        const TableCell* first = cellAt(*top, range.first.column);
        if (!first)
            continue;
        const TableCell value = *first;
        // Columns beyond the row limit could hold no cell of an importable table.
        const qsizetype lastColumn =
            std::min<qsizetype>(range.last.column, range.first.column + kMaxRowCells);
        for (auto row = top; row != rows.end() && row->line <= range.last.row; ++row)
            for (qsizetype c = range.first.column; c <= lastColumn; ++c)
                table.spreadCell(*row, c, value.text, value.isText);
    }
}

QList<TableRow> sheetRows(const ZipArchive& zip, const QString& name,
                          const QStringList& shared) {
    const std::unique_ptr<QXmlStreamReader> part = openPart(zip, name);
    if (!part)
        damaged();
    QXmlStreamReader& xml = *part;
    TableCollector table;
    QList<MergedRange> merged;
    qsizetype line = 0;
    int nextColumn = 0;
    bool ordered = true;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            bool ok = false;
            const qsizetype stated = xml.attributes().value(QLatin1String("r")).toLongLong(&ok);
            const qsizetype next = ok && stated > 0 ? stated : line + 1;
            ordered = ordered && next > line;
            line = next;
            table.beginRow(line);
            nextColumn = 0;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            table.endRow();
        } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            const int referenced = referenceOf(xml.attributes().value(QLatin1String("r"))).column;
            const int column = referenced < 0 ? nextColumn : referenced;
            nextColumn = column + 1;
            CellValue value = cellValue(xml, shared);
            // Only cells with a value count: formatted empty cells far to the right are
            // common and mean nothing.
            table.addCell(column, std::move(value.text), value.isText);
        } else if (xml.isStartElement() && xml.name() == QLatin1String("mergeCell")) {
            if (const auto range = mergedRange(xml.attributes().value(QLatin1String("ref"))))
                merged.append(*range);
        }
    }
    checkXml(xml);
    // Excel writes rows in order; a file that does not gets its merged ranges left alone.
    if (ordered)
        spreadMerged(table, merged);
    return std::move(table.rows());
}

}  // namespace

QList<TableRow> readXlsxRows(const QByteArray& file) {
    const ZipArchive zip = [&] {
        try {
            return ZipArchive(file);
        } catch (const ZipError& error) {
            failWith(error);
        }
    }();
    const std::optional<Relationship> document =
        firstOfType(relationshipsOf(zip, QString()), QLatin1String("/officeDocument"));
    const QString workbook = document ? document->target : QStringLiteral("xl/workbook.xml");
    QString sheetId;
    {
        const std::unique_ptr<QXmlStreamReader> part = openPart(zip, workbook);
        if (!part)
            notAWorkbook();
        sheetId = firstSheetId(*part);
    }
    const QHash<QString, Relationship> relationships = relationshipsOf(zip, workbook);
    const auto sheet = relationships.constFind(sheetId);
    if (sheet == relationships.constEnd())
        damaged();
    const std::optional<Relationship> strings =
        firstOfType(relationships, QLatin1String("/sharedStrings"));
    const QStringList shared = strings ? sharedStrings(zip, strings->target) : QStringList();
    return sheetRows(zip, sheet->target, shared);
}

}  // namespace quorvel
