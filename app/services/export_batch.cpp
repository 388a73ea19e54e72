/*
 * Runs a batch of exports on the thread pool and turns a target's exception into an outcome.
 */
#include "services/export_batch.h"

#include <QDir>
#include <QtConcurrent>
#include <exception>

namespace quorvel {

QList<ExportOutcome> exportAll(const QList<ExportTarget>& targets, const ExportSpec& spec,
                               const QString& folder) {
    const QDir root(folder);
    // The reference captures hold because blockingMapped returns only after the last target is
    // done.
    return QtConcurrent::blockingMapped(targets, [&](const ExportTarget& target) {
        ExportOutcome outcome{target, std::nullopt, QString()};
        try {
            outcome.exported = exportPhoto(target.photo, spec, root.filePath(target.relativePath));
        } catch (const std::exception& e) {
            outcome.error = QString::fromUtf8(e.what());
        }
        return outcome;
    });
}

}  // namespace quorvel
