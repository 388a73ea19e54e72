#pragma once
// Exporting many photos at once: each target's photo through exportPhoto on the thread pool,
// the outcomes in the targets' order; a photo that fails is reported and the others go on.
#include <QFuture>
#include <QList>
#include <QString>
#include <optional>

#include "export/export_naming.h"
#include "export/photo_export.h"

namespace quorvel {

struct ExportOutcome {
    ExportTarget target;
    std::optional<ExportedPhoto> exported;  // none when it failed
    QString error;                          // the operator text of the failure
};

// Starts writing every target below `folder` (folder/relativePath) on the global thread pool.
// The future's progress value counts the photos done; its results are the outcomes in the
// targets' order. Any thread.
QFuture<ExportOutcome> startExport(const QList<ExportTarget>& targets, const ExportSpec& spec,
                                   const QString& folder);

// The same, blocking the calling thread until all are done (the command line's way).
QList<ExportOutcome> exportAll(const QList<ExportTarget>& targets, const ExportSpec& spec,
                               const QString& folder);

}  // namespace quorvel
