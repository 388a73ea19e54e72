#pragma once
// Writes a one-sheet Excel workbook (.xlsx): the parts Excel, LibreOffice and the station's
// own reader (roster/import/xlsx_reader.h) need, zipped with class_sheet/zip_writer.h. Texts
// are inline strings, so 学号 such as "0012" keep their leading zeros; the first row is frozen
// as the header. A pure function, safe on any thread.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

namespace quorvel {

// `rows`: each cell a QString (a text) or an integer (a number); an empty text leaves the
// cell out. `columnWidths` in characters, by column, may be shorter than a row.
QByteArray xlsxWorkbook(const QString& sheetName, const QList<QList<QVariant>>& rows,
                        const QList<int>& columnWidths = {});

}  // namespace quorvel
