/*
 * Builds the class check sheet as a PDF and the photo-day status list as XLSX or CSV, and writes
 * them to disk. Both writers turn students into entries, build the complete bytes in memory, and
 * pass them to writeWhole. The counts they return come from the same entries as the file.
 */
#include "class_sheet/check_files.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#include "class_sheet/class_sheet_layout.h"
#include "class_sheet/class_sheet_pdf.h"
#include "class_sheet/status_table.h"
#include "class_sheet/xlsx_writer.h"
#include "core/atomic_file.h"
#include "roster/class_code_text.h"

namespace quorvel {

namespace {

void writeWhole(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(
            QStringLiteral("无法创建文件夹：%1").arg(QDir::toNativeSeparators(folder)).toStdString());
    writeFileAtomically(path, bytes);
}

}  // namespace

QString checkFolder(const QString& photoFolder) {
    return QDir(photoFolder).filePath(kCheckFolderName);
}

QString classSheetFileName(const QString& classCode, const QDate& date) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the class name would
    // stay plain text.
    return QStringLiteral("核对表_%1_%2.pdf")
        .arg(className(classCode), date.toString(QStringLiteral("yyyyMMdd")));
}

QString statusFileName(const QDate& date, const QString& extension) {
    return QStringLiteral("拍摄情况_%1.%2").arg(date.toString(QStringLiteral("yyyyMMdd")), extension);
}

WrittenFile writeClassSheet(const QString& path, const QList<Student>& roster,
                            const QString& classCode, const QDate& date) {
    const QList<Student> students = classStudents(roster, classCode);
    // Thrown before writeWhole, so a class without students leaves no folder or file behind.
    if (students.isEmpty())
        throw std::runtime_error(
            QStringLiteral("名单中没有%1的学生").arg(className(classCode)).toStdString());
    const QList<PhotoDayEntry> entries = photoDayStatus(students);
    writeWhole(path, classSheetPdf(entries, classCode, date));
    return {path, countsOf(entries), class_sheet_layout::pageCount(int(entries.size()))};
}

WrittenFile writeStatusList(const QString& path, const QList<Student>& roster) {
    // Lower-cased, so "list.XLSX" is accepted too; past the check below, anything that is not csv
    // is xlsx.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("xlsx") && suffix != QLatin1String("csv"))
        throw std::runtime_error("拍摄情况只能保存为 .xlsx 或 .csv 文件");
    const QList<PhotoDayEntry> entries = photoDayStatus(roster);
    const QList<StatusRow> table = statusTable(entries);
    writeWhole(path, suffix == QLatin1String("csv")
                         ? statusCsv(table)
                         : xlsxWorkbook(QStringLiteral("拍摄情况"), table,
                                        {14, 6, 10, 14, 8, 26, 9, 30}));
    // The page count is 0 because this list is not laid out in pages.
    return {path, countsOf(entries), 0};
}

}  // namespace quorvel
