#pragma once
// Exporting many photos at once: each target's photo through exportPhoto on the thread pool,
// the outcomes in the targets' order; a photo that fails is reported and the others go on.
//
// Blocks the calling thread until all are done (the station calls it through runOffThread).
#include <QList>
#include <QString>
#include <optional>

#include "services/export_naming.h"
#include "services/photo_export.h"

namespace quorvel {

struct ExportOutcome {
    ExportTarget target;
    std::optional<ExportedPhoto> exported;  // none when it failed
    QString error;                          // the operator text of the failure
};

// Writes every target below `folder` (folder/relativePath).
QList<ExportOutcome> exportAll(const QList<ExportTarget>& targets, const ExportSpec& spec,
                               const QString& folder);

}  // namespace quorvel
