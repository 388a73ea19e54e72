/*
 * Finds a free name in the folder and writes the photo's bytes there atomically; a failure comes
 * back as an empty string, not as an exception.
 */
#include "storage/unsaved_photos.h"

#include <QDir>
#include <QFileInfo>

#include "core/atomic_file.h"
#include "core/paths.h"

namespace quorvel {

QString unsavedPhotoFolder() { return appSupportDir() + QStringLiteral("/unsaved"); }

QString keepUnsavedPhoto(const QString& folder, const QString& name, const QByteArray& bytes) {
    if (!QDir().mkpath(folder))
        return {};
    const QFileInfo info(name);
    // The ending is kept apart so that the number goes before it: "007_a.jpg" with n = 2 gives
    // "007_a_2.jpg", and a name without an ending gets no dot.
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 1; n < 10000; ++n) {
        const QString candidate =
            folder + QLatin1Char('/') +
            (n == 1 ? name : info.completeBaseName() + QLatin1Char('_') + QString::number(n) + suffix);
        if (QFileInfo::exists(candidate))
            continue;
        try {
            writeFileAtomically(candidate, bytes);
            return QDir::toNativeSeparators(candidate);
        } catch (const FileWriteError&) {
            return {};
        }
    }
    return {};
}

}  // namespace quorvel
