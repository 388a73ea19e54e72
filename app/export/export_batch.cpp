/*
 * Turns export targets into outcomes by running exportPhoto as a concurrent map, with exportAll
 * waiting on the same future that startExport returns.
 */
#include "export/export_batch.h"

#include <QDir>
#include <QtConcurrent>
#include <exception>

namespace quorvel {

QFuture<ExportOutcome> startExport(const QList<ExportTarget>& targets, const ExportSpec& spec,
                                   const QString& folder) {
    return QtConcurrent::mapped(targets, [spec, root = QDir(folder)](const ExportTarget& target) {
        ExportOutcome outcome{target, std::nullopt, QString()};
        try {
            outcome.exported = exportPhoto(target.photo, spec, root.filePath(target.relativePath));
        } catch (const std::exception& e) {
            // An exception leaving the mapped function would stop the rest of the batch, so its
            // text is stored and exported stays empty.
            outcome.error = QString::fromUtf8(e.what());
        }
        return outcome;
    });
}

QList<ExportOutcome> exportAll(const QList<ExportTarget>& targets, const ExportSpec& spec,
                               const QString& folder) {
    return startExport(targets, spec, folder).results();
}

}  // namespace quorvel
