/*
 * Scans one folder without descending into it, filters by file ending and sorts the paths newest
 * name first.
 */
#include "pages/print_layout/state/photo_listing.h"

#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace quorvel {

QStringList listPhotos(const QString& folder) {
    QStringList result;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    while (entries.hasNext()) {
        const QString path = entries.next();
        const QString lower = path.toLower();
        if (!lower.endsWith(QLatin1String(".jpg")) && !lower.endsWith(QLatin1String(".jpeg")))
            continue;
        result << path;
    }
    // The swapped comparison sorts descending: 20250301_081502.jpg comes before
    // 20250301_081459.jpg.
    std::sort(result.begin(), result.end(),
              [](const QString& a, const QString& b) { return b < a; });
    return result;
}

}  // namespace quorvel
