#pragma once
// The files photo day leaves for the school, written whole (core/atomic_file.h) so that no
// half-written sheet or list is ever left: a class's check sheet (PDF) and the roster's status
// list (.xlsx or .csv). The station writes them into the photo folder's sub-folder "核对".
//
// File-system work: call off the UI thread, on copies of the roster's records.
#include <QDate>
#include <QList>
#include <QString>

#include "class_sheet/photo_day_status.h"
#include "models/student.h"

namespace quorvel {

inline const QString kCheckFolderName = QStringLiteral("核对");

// <photo folder>/核对
QString checkFolder(const QString& photoFolder);
// "核对表_七年级（2）班_20270102.pdf"
QString classSheetFileName(const QString& classCode, const QDate& date);
// "拍摄情况_20270102.xlsx" for the extension "xlsx"
QString statusFileName(const QDate& date, const QString& extension);

struct WrittenFile {
    QString path;
    PhotoDayCounts counts;
    int pages = 0;  // the check sheet's; 0 for a status list
};

// The check sheet of the roster's class `classCode`, written to `path` (its folder made when
// missing). Throws std::runtime_error with the operator text when the class has no students
// or the file cannot be written.
WrittenFile writeClassSheet(const QString& path, const QList<Student>& roster,
                            const QString& classCode, const QDate& date);

// The whole roster's status list, as .xlsx or .csv by the ending of `path` (any other ending
// throws). Throws std::runtime_error with the operator text when it cannot be written.
WrittenFile writeStatusList(const QString& path, const QList<Student>& roster);

}  // namespace quorvel
