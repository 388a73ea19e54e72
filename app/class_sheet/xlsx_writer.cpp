/*
 * Builds a one-sheet .xlsx workbook in memory: a zip of small XML parts that refer to one another
 * by name and id. xlsxWorkbook asks a builder for each part, and the builders write through
 * xmlPart, which supplies the XML declaration and the closing. The package relationships lead to
 * the workbook, the workbook's relationships lead to the sheet, and the content types name both,
 * so renaming a part means changing it in all these places.
 */
#include "class_sheet/xlsx_writer.h"

#include <QXmlStreamWriter>
#include <functional>

#include "class_sheet/zip_writer.h"

namespace quorvel {

namespace {

const QString kMain = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
// Serves twice: as the namespace of the workbook's r:id attribute and as the prefix of
// relationship types, where adding "/worksheet" gives the full type.
const QString kRelationships =
    QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

QString columnName(int column) {
    QString name;
    // Column letters are base 26 without a zero, hence the c - 1 in both places. Digits come out
    // lowest first and are prepended: column 0 gives A, 25 gives Z, and 26 starts at c = 27, gives
    // A, goes on with c = 1 and gives A again, so AA.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

QByteArray xmlPart(const std::function<void(QXmlStreamWriter&)>& body) {
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    // The `true` writes standalone="yes" into the declaration.
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    body(xml);
    xml.writeEndDocument();
    return bytes;
}

// The format fixes the order of a worksheet's children: sheetViews, then cols, then sheetData. A
// spreadsheet program may refuse the file if these blocks are swapped.
QByteArray sheetXml(const QList<QList<QVariant>>& rows, const QList<int>& widths) {
    return xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("worksheet"));
        xml.writeDefaultNamespace(kMain);
        xml.writeStartElement(QStringLiteral("sheetViews"));
        xml.writeStartElement(QStringLiteral("sheetView"));
        xml.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
        // writeEmptyElement leaves the tag open for attributes until something else is written, so
        // the attributes that follow belong to the pane. One row split off and frozen, with A2 as
        // the first cell beneath, keeps the header in view while scrolling.
        xml.writeEmptyElement(QStringLiteral("pane"));
        xml.writeAttribute(QStringLiteral("ySplit"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("topLeftCell"), QStringLiteral("A2"));
        xml.writeAttribute(QStringLiteral("state"), QStringLiteral("frozen"));
        xml.writeEndElement();
        xml.writeEndElement();
        // The schema wants at least one col inside cols, so the element is left out when there are
        // no widths.
        if (!widths.isEmpty()) {
            xml.writeStartElement(QStringLiteral("cols"));
            for (int c = 0; c < widths.size(); ++c) {
                xml.writeEmptyElement(QStringLiteral("col"));
                // Columns count from 1 here, and min equal to max makes the entry cover a single
                // column.
                xml.writeAttribute(QStringLiteral("min"), QString::number(c + 1));
                xml.writeAttribute(QStringLiteral("max"), QString::number(c + 1));
                xml.writeAttribute(QStringLiteral("width"), QString::number(widths[c]));
                xml.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
            }
            xml.writeEndElement();
        }
        xml.writeStartElement(QStringLiteral("sheetData"));
        for (int r = 0; r < rows.size(); ++r) {
            xml.writeStartElement(QStringLiteral("row"));
            xml.writeAttribute(QStringLiteral("r"), QString::number(r + 1));
            for (int c = 0; c < rows[r].size(); ++c) {
                const QVariant& cell = rows[r][c];
                // Whatever is not a QString is written as a whole number through toLongLong, so a
                // fraction would be lost; pass such values as text.
                const bool number = cell.typeId() != QMetaType::QString;
                // An empty text gets no cell at all. Later cells do not shift, because each one
                // carries its own reference, such as C5 for column 2 of row index 4.
                if (!number && cell.toString().isEmpty())
                    continue;
                xml.writeStartElement(QStringLiteral("c"));
                xml.writeAttribute(QStringLiteral("r"), columnName(c) + QString::number(r + 1));
                if (number) {
                    xml.writeTextElement(QStringLiteral("v"), QString::number(cell.toLongLong()));
                } else {
                    // The text stands in the cell itself, so the workbook needs no shared strings
                    // part. A cell of this type is text to the spreadsheet, even when it begins
                    // with "=", and the XML writer escapes characters such as < and &.
                    xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                    xml.writeStartElement(QStringLiteral("is"));
                    xml.writeTextElement(QStringLiteral("t"), cell.toString());
                    xml.writeEndElement();
                }
                xml.writeEndElement();
            }
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// The target is resolved from the folder of the part that owns the relationships:
// worksheets/sheet1.xml, named by the workbook in xl, means xl/worksheets/sheet1.xml.
void relationship(QXmlStreamWriter& xml, const QString& id, const QString& type,
                  const QString& target) {
    xml.writeEmptyElement(QStringLiteral("Relationship"));
    xml.writeAttribute(QStringLiteral("Id"), id);
    xml.writeAttribute(QStringLiteral("Type"), kRelationships + type);
    xml.writeAttribute(QStringLiteral("Target"), target);
}

QByteArray relationships(const QString& id, const QString& type, const QString& target) {
    return xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("Relationships"));
        // This is the package's own namespace for the relationship elements, not the
        // kRelationships one used for their types.
        xml.writeDefaultNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships"));
        relationship(xml, id, type, target);
        xml.writeEndElement();
    });
}

QByteArray contentTypes() {
    return xmlPart([](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("Types"));
        xml.writeDefaultNamespace(
            QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
        const auto byExtension = [&](const char* extension, const char* type) {
            xml.writeEmptyElement(QStringLiteral("Default"));
            xml.writeAttribute(QStringLiteral("Extension"), QString::fromLatin1(extension));
            xml.writeAttribute(QStringLiteral("ContentType"), QString::fromLatin1(type));
        };
        // The defaults give a type by file ending. The workbook and the sheet also end in .xml but
        // need more exact types, so they are overridden by name; part names begin with a slash
        // here, unlike the names in the zip.
        byExtension("rels", "application/vnd.openxmlformats-package.relationships+xml");
        byExtension("xml", "application/xml");
        const auto part = [&](const char* name, const char* type) {
            xml.writeEmptyElement(QStringLiteral("Override"));
            xml.writeAttribute(QStringLiteral("PartName"), QString::fromLatin1(name));
            xml.writeAttribute(QStringLiteral("ContentType"), QString::fromLatin1(type));
        };
        part("/xl/workbook.xml",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
        part("/xl/worksheets/sheet1.xml",
             "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
        xml.writeEndElement();
    });
}

QByteArray workbook(const QString& sheetName) {
    return xmlPart([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("workbook"));
        xml.writeDefaultNamespace(kMain);
        // The prefix has to be declared before the sheet element uses it, so that the attribute
        // comes out as r:id.
        xml.writeNamespace(kRelationships, QStringLiteral("r"));
        xml.writeStartElement(QStringLiteral("sheets"));
        xml.writeEmptyElement(QStringLiteral("sheet"));
        // The name goes in unchanged, so the caller must keep to Excel's rules: at most 31
        // characters and none of [ ] : * ? / \.
        xml.writeAttribute(QStringLiteral("name"), sheetName);
        xml.writeAttribute(QStringLiteral("sheetId"), QStringLiteral("1"));
        // Must equal the id given in xl/_rels/workbook.xml.rels, or the sheet is not found. The
        // same rId1 in _rels/.rels does not clash, because ids count within one relationships
        // part.
        xml.writeAttribute(kRelationships, QStringLiteral("id"), QStringLiteral("rId1"));
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

}  // namespace

QByteArray xlsxWorkbook(const QString& sheetName, const QList<QList<QVariant>>& rows,
                        const QList<int>& columnWidths) {
    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"), contentTypes());
    zip.add(QStringLiteral("_rels/.rels"),
            relationships(QStringLiteral("rId1"), QStringLiteral("/officeDocument"),
                          QStringLiteral("xl/workbook.xml")));
    zip.add(QStringLiteral("xl/workbook.xml"), workbook(sheetName));
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            relationships(QStringLiteral("rId1"), QStringLiteral("/worksheet"),
                          QStringLiteral("worksheets/sheet1.xml")));
    zip.add(QStringLiteral("xl/worksheets/sheet1.xml"), sheetXml(rows, columnWidths));
    return zip.finish();
}

}  // namespace quorvel
