/*
 * Produces spreadsheet input for tests. A workbook is described as JSON and handed to a separate
 * writer program over its standard input, while CSV is built directly as text.
 */
#include "spreadsheet_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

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
    // Closing the channel gives the writer the end of its input. The exit code counts only after a
    // normal exit, so a timeout or a crash also returns false.
    writer.closeWriteChannel();
    return writer.waitForFinished(60000) && writer.exitStatus() == QProcess::NormalExit &&
           writer.exitCode() == 0;
}

QString csvText(const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows) {
        QStringList fields;
        for (QString field : row) {
            if (field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                field.contains(QLatin1Char('\n'))) {
                // Inner quotes are doubled before the outer ones are added, or the outer ones
                // would be doubled too: a,"b becomes "a,""b".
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
