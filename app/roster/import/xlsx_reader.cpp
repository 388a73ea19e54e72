#include "roster/import/xlsx_reader.h"

#include <QDir>
#include <QHash>
#include <QXmlStreamReader>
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
        case ZipError::Kind::Damaged:
            break;
    }
    damaged();
}

// A reader over the XML of one part of the package, unpacked whole. Part names are
// case-insensitive in Office packages. Nothing when the package has no such part.
std::unique_ptr<QXmlStreamReader> openPart(const ZipArchive& zip, const QString& name) {
    const ZipArchive::Entry* entry = zip.find(name);
    if (!entry)
        return nullptr;
    try {
        return std::make_unique<QXmlStreamReader>(zip.read(*entry));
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

// "C12" → 2; -1 when the reference has no column letters.
int columnOf(QStringView reference) {
    int column = 0;
    qsizetype i = 0;
    for (; i < reference.size() && i < 3; ++i) {
        const char16_t c = reference[i].toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c - u'A' + 1);
    }
    return i == 0 ? -1 : column - 1;
}

QString numberText(const QString& raw) {
    bool ok = false;
    const double value = raw.toDouble(&ok);
    if (ok && std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return raw;
}

// The value of the current <c> element, read to its end tag.
QString cellValue(QXmlStreamReader& xml, const QStringList& shared) {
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
        return shared[index];
    }
    if (type.isEmpty() || type == QLatin1String("n"))
        return numberText(value);
    return value;  // str (a formula's text), inlineStr, b, e
}

QList<QStringList> sheetRows(const ZipArchive& zip, const QString& name,
                             const QStringList& shared) {
    const std::unique_ptr<QXmlStreamReader> part = openPart(zip, name);
    if (!part)
        damaged();
    QXmlStreamReader& xml = *part;
    QList<QStringList> rows;
    QStringList row;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
            row.clear();
            nextColumn = 0;
        } else if (xml.isEndElement() && xml.name() == QLatin1String("row")) {
            if (!row.isEmpty())
                rows.append(row);
        } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
            const int referenced = columnOf(xml.attributes().value(QLatin1String("r")));
            const int column = referenced < 0 ? nextColumn : referenced;
            nextColumn = column + 1;
            const QString value = cellValue(xml, shared);
            // Only cells with a value widen the row: formatted empty cells far to the right
            // are common and mean nothing.
            if (value.isEmpty())
                continue;
            while (row.size() <= column) row.append(QString());
            row[column] = value;
        }
    }
    checkXml(xml);
    return rows;
}

}  // namespace

QList<QStringList> readXlsxRows(const QByteArray& file) {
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
