#pragma once
// What this user left in a shared folder: the entries matching a name pattern that belong to
// this user (on Windows, where the temporary folder is the user's own, all of them), never a
// symbolic link. For sweeping the station's own leftovers out of the temporary folder.
#include <QDir>
#include <QFileInfoList>
#include <QString>

namespace quorvel {

QFileInfoList ownEntries(const QString& folder, const QString& pattern, QDir::Filters filters);

}  // namespace quorvel
