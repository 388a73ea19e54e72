/*
 * Produces spreadsheet input for tests in three ways. writeXlsx turns the rows into JSON and hands
 * it to a separate writer program over standard input, taking that program's exit status as the
 * result. handWrittenXlsx builds the XML parts itself and packs them with storedZip, so a test
 * controls the sheet's markup directly. csvText needs neither and returns plain text.
 */
#include "spreadsheet_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <zlib.h>

#include "sandbox.h"

namespace quorvel::test {

namespace {

QJsonArray sheetJson(const QList<SheetRow>& rows) {
    QJsonArray sheet;
    for (const SheetRow& row : rows) {
        QJsonArray cells;
        for (const QVariant& cell : row) {
            if (cell.typeId() == QMetaType::QStringList)
                cells.append(QJsonArray::fromStringList(cell.toStringList()));
            else if (cell.typeId() == QMetaType::QString)
                cells.append(cell.toString());
            else if (cell.isValid())
                cells.append(cell.toDouble());
            else
                cells.append(QJsonValue::Null);
        }
        sheet.append(cells);
    }
    return sheet;
}

}  // namespace

bool writeXlsx(const QString& path, const QList<SheetRow>& rows, const XlsxOptions& options) {
    QJsonArray sheets{sheetJson(rows)};
    if (!options.secondSheet.isEmpty())
        sheets.append(sheetJson(options.secondSheet));
    const QJsonObject request{
        {"path", path}, {"inlineStrings", options.inlineStrings}, {"sheets", sheets}};
    QProcess writer;
    writer.start(binDir() + QStringLiteral("/quorvel_xlsx_writer"), QStringList());
    if (!writer.waitForStarted())
        return false;
    writer.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    // Ends the writer's standard input once the pending bytes are out; a program that reads to the
    // end of input would otherwise wait until the timeout below.
    writer.closeWriteChannel();
    return writer.waitForFinished(60000) && writer.exitStatus() == QProcess::NormalExit &&
           writer.exitCode() == 0;
}

namespace {

void put16(QByteArray& out, quint32 value) {
    out.append(char(value & 0xFF)).append(char((value >> 8) & 0xFF));
}
// Little-endian, as zip requires: the low half goes first, so 0x04034b50 comes out as the bytes 50
// 4B 03 04.
void put32(QByteArray& out, quint32 value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A zip archive of stored entries, in the given order.
QByteArray storedZip(const QList<std::pair<QByteArray, QByteArray>>& entries) {
    QByteArray out, directory;
    for (const auto& [name, content] : entries) {
        const quint32 crc = quint32(
            crc32(0, reinterpret_cast<const Bytef*>(content.constData()), uInt(content.size())));
        // Taken before the local header is appended, since the directory must point at that
        // header's first byte. With 30 fixed bytes, an 11-byte name and 200 bytes of content, the
        // first entry puts the second at offset 241.
        const quint32 offset = quint32(out.size());
        // Local and central headers share most fields in the same order, so one lambda writes
        // both; the central flag adds those only the directory has.
        const auto header = [&](QByteArray& to, bool central) {
            put32(to, central ? 0x02014b50 : 0x04034b50);
            if (central)
                put16(to, 20);
            put16(to, 20);
            put16(to, 0);  // flags
            put16(to, 0);  // stored
            put32(to, 0);  // time and date
            put32(to, crc);
            // Compressed and uncompressed size, equal because the content is stored as it is.
            put32(to, quint32(content.size()));
            put32(to, quint32(content.size()));
            put16(to, quint32(name.size()));
            put16(to, 0);
            if (central) {
                put16(to, 0);
                put16(to, 0);
                put16(to, 0);
                put32(to, 0);
                put32(to, offset);
            }
            to.append(name);
        };
        header(out, false);
        out.append(content);
        header(directory, true);
    }
    const quint32 directoryAt = quint32(out.size());
    out.append(directory);
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint32(entries.size()));
    put16(out, quint32(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryAt);
    put16(out, 0);
    return out;
}

}  // namespace

QByteArray handWrittenXlsx(const QByteArray& sheetData, const QByteArray& sharedStrings) {
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    QByteArray workbookRels = "<Relationships xmlns=\"" + pkg +
                              "\"><Relationship Id=\"rId1\" Type=\"" + rels +
                              "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    // The relationship is declared only when sharedStrings.xml is packed below; the two conditions
    // must stay alike, or the workbook would name a part the archive lacks.
    if (!sharedStrings.isEmpty())
        workbookRels += "<Relationship Id=\"rId2\" Type=\"" + rels +
                        "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    workbookRels += "</Relationships>";
    QList<std::pair<QByteArray, QByteArray>> entries = {
        {"_rels/.rels", "<Relationships xmlns=\"" + pkg + "\"><Relationship Id=\"rId1\" Type=\"" +
                            rels + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rels +
                                "\"><sheets><sheet name=\"名单\" sheetId=\"1\" r:id=\"rId1\"/>"
                                "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels", workbookRels},
        {"xl/worksheets/sheet1.xml", "<worksheet xmlns=\"" + main + "\">" + sheetData + "</worksheet>"},
    };
    if (!sharedStrings.isEmpty())
        entries.append({"xl/sharedStrings.xml",
                        "<sst xmlns=\"" + main + "\">" + sharedStrings + "</sst>"});
    return storedZip(entries);
}

QString csvText(const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows) {
        QStringList fields;
        for (QString field : row) {
            if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                field.contains(QLatin1Char('\n'))) {
                // Quotes are doubled before the field is wrapped, or the enclosing ones would be
                // doubled too: a"b becomes "a""b".
                field.replace(QLatin1String("\""), QLatin1String("\"\""));
                field = QLatin1Char('"') + field + QLatin1Char('"');
            }
            fields << field;
        }
        text += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace quorvel::test
