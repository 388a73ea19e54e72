/*
 * Plans relative output paths without touching the disk. The roster is first indexed by normalized
 * photo path. The photos are then walked in input order, the matching student supplying folder and
 * name, while a set of taken paths settles collisions.
 */
#include "export/export_naming.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "storage/storage_service.h"

namespace quorvel {

namespace {

QString comparable(const QString& path) {
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

QString baseName(const QString& photo, ExportNaming naming, const Student* student) {
    if (student && student->studentId && naming != ExportNaming::AsSaved)
        return *student->studentId;
    // Without an ID this rule uses the roster name, while StudentId goes on to the saved name.
    if (student && naming == ExportNaming::StudentIdElseSeqName)
        return student->fileBaseName();
    return QFileInfo(photo).completeBaseName();
}

}  // namespace

QList<ExportTarget> planExport(const QStringList& photos, ExportNaming naming,
                               const QList<StudentPtr>& roster) {
    QHash<QString, const Student*> byPhoto;
    // The first student listing a photo wins; the stored pointers are borrowed from roster.
    for (const StudentPtr& s : roster)
        if (s->photoLabel && !byPhoto.contains(comparable(*s->photoLabel)))
            byPhoto.insert(comparable(*s->photoLabel), s.get());
    QList<ExportTarget> targets;
    QSet<QString> taken;
    for (const QString& photo : photos) {
        const Student* student = byPhoto.value(comparable(photo), nullptr);
        const QString folder = student && !student->classCode.isEmpty()
                                   ? student->classCode + QLatin1Char('/')
                                   : QString();
        const QString base = StorageService::sanitize(baseName(photo, naming, student));
        QString relative = folder + base + QStringLiteral(".jpg");
        // Two photos of student 2024001 in class 71 give "71/2024001.jpg" and "71/2024001_2.jpg";
        // comparing in lower case also separates names a case-insensitive file system would merge.
        for (int n = 2; taken.contains(relative.toLower()); ++n)
            relative = folder + base + QStringLiteral("_%1.jpg").arg(n);
        taken.insert(relative.toLower());
        targets.append({photo, relative});
    }
    return targets;
}

}  // namespace quorvel
