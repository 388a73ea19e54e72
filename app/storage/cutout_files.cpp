/*
 * Derives a side file's path from its photo's path, and writes or removes the file there; cut-outs
 * use both steps with ".png".
 */
#include "storage/cutout_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "core/atomic_file.h"

namespace quorvel {

QString sideFilePathFor(const QString& photoPath, const QString& suffix) {
    const QFileInfo photo(photoPath);
    // Only the last ending is dropped: a.b.jpg gives .quorvel/a.b.png, and x.jpg and x.png would
    // share one side file.
    return photo.dir().filePath(QStringLiteral(".quorvel/") + photo.completeBaseName() + suffix);
}

void keepSideFile(const QString& path, const QByteArray& bytes) {
    if (bytes.isEmpty()) {
        // A file that is already absent counts as removed; only a failed removal throws.
        if (QFile::exists(path) && !QFile::remove(path))
            throw std::runtime_error(
                (QStringLiteral("无法删除旧文件：") + QDir::toNativeSeparators(path)).toStdString());
        return;
    }
    const QString folder = QFileInfo(path).path();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw std::runtime_error(
            (QStringLiteral("无法创建文件夹：") + QDir::toNativeSeparators(folder)).toStdString());
    writeFileAtomically(path, bytes);
}

QString cutoutPathFor(const QString& photoPath) {
    return sideFilePathFor(photoPath, QStringLiteral(".png"));
}

void keepCutout(const QString& photoPath, const QByteArray& png) {
    keepSideFile(cutoutPathFor(photoPath), png);
}

}  // namespace quorvel
