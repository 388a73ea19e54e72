#pragma once
// The photos a sheet can be made of: the photo folder's own JPEG files. Any thread.
#include <QString>
#include <QStringList>

namespace quorvel {

// Full paths of the folder's direct entries that are regular files ending, in any case, in
// ".jpg" or ".jpeg" — sub-folders are not entered, so exported sheets never appear — sorted
// descending by their UTF-16 code units, so time-named photos come newest first. A missing or
// unreadable folder gives what could be listed (nothing).
QStringList listPhotos(const QString& folder);

}  // namespace quorvel
