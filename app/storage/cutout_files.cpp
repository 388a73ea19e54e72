#include "storage/cutout_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "core/atomic_file.h"

namespace quorvel {

QString cutoutPathFor(const QString& photoPath) {
    const QFileInfo photo(photoPath);
    return photo.dir().filePath(QStringLiteral(".quorvel/") + photo.completeBaseName() +
                                QStringLiteral(".png"));
}

void keepCutout(const QString& photoPath, const QByteArray& png) {
    const QString path = cutoutPathFor(photoPath);
    if (png.isEmpty()) {
        if (QFile::exists(path) && !QFile::remove(path))
            throw std::runtime_error(
                (QStringLiteral("无法删除旧的抠图：") + QDir::toNativeSeparators(path))
                    .toStdString());
        return;
    }
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(
            (QStringLiteral("无法创建文件夹：") + QDir::toNativeSeparators(folder)).toStdString());
    writeFileAtomically(path, png);
}

}  // namespace quorvel
