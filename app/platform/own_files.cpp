/*
 * Lists a folder by name pattern, then drops links and, outside Windows, entries of other users.
 */
#include "platform/own_files.h"

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

namespace quorvel {

QFileInfoList ownEntries(const QString& folder, const QString& pattern, QDir::Filters filters) {
    QFileInfoList own;
    // NoDotAndDotDot matters because removeLeftovers() deletes every folder returned, contents
    // included.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({pattern}, filters | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        if (entry.isSymLink())
            continue;
#ifndef Q_OS_WIN
        if (entry.ownerId() != ::getuid())
            continue;
#endif
        own << entry;
    }
    return own;
}

}  // namespace quorvel
