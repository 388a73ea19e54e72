#include "core/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace quorvel {

namespace {

QString messageFor(FileWriteError::Cause cause, const QString& where) {
    switch (cause) {
    case FileWriteError::Cause::FolderNotWritable:
        return QStringLiteral("文件夹不可写：") + where;
    case FileWriteError::Cause::DiskFull:
        return QStringLiteral("磁盘空间不足：") + where;
    case FileWriteError::Cause::FolderInTheWay:
        return QStringLiteral("同名文件夹已存在：") + where;
    case FileWriteError::Cause::Other:
        break;
    }
    return QStringLiteral("无法写入文件：") + where;
}

// The file system only says "Unknown error" or similar: look at the place instead.
[[noreturn]] void throwWhyWriteFailed(const QString& path, qint64 size) {
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const QStorageInfo volume(folder);
    using Cause = FileWriteError::Cause;
    if (target.isDir())
        throw FileWriteError(Cause::FolderInTheWay, path);
    if (!QFileInfo(folder).isDir() || volume.isReadOnly() || !QFileInfo(folder).isWritable())
        throw FileWriteError(Cause::FolderNotWritable, folder);
    // A file needs at least a block beyond its size; a nearly full disk refuses it.
    if (volume.isValid() && volume.bytesAvailable() < size + volume.blockSize())
        throw FileWriteError(Cause::DiskFull, folder);
    throw FileWriteError(Cause::Other, path);
}

// The bytes are on the disk. QSaveFile's own sync ignores a failure; some volumes (network
// shares, disks that allocate late) only refuse the data here, and renaming anyway would put
// an empty or cut-off file in place of the old one.
bool syncedToDisk(QSaveFile& file) {
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

}  // namespace

FileWriteError::FileWriteError(Cause cause, const QString& where)
    : std::runtime_error(messageFor(cause, QDir::toNativeSeparators(where)).toStdString()),
      m_cause(cause),
      m_where(QDir::toNativeSeparators(where)) {}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes next to the target and renames over it on commit(); on failure
    // (cancelWriting, or a failed commit) it removes its temporary file.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throwWhyWriteFailed(path, bytes.size());
    if (file.write(bytes) != bytes.size() || !syncedToDisk(file)) {
        file.cancelWriting();
        throwWhyWriteFailed(path, bytes.size());
    }
    if (!file.commit())
        throwWhyWriteFailed(path, bytes.size());
}

int removeStaleTemporaries(const QString& folder) {
    // QSaveFile's temporary name: the target's name, a dot and six random ASCII letters, of
    // either case (one in 64 comes out all lower-case).
    static const QRegularExpression temporary(
        QStringLiteral("^(.+\\.(?:jpg|json|png))\\.([A-Za-z]{6})$"),
        QRegularExpression::CaseInsensitiveOption);
    // The suffixes people and tools give a copy they keep beside the original.
    static const QStringList keptCopies{QStringLiteral("backup"), QStringLiteral("before"),
                                        QStringLiteral("copied"), QStringLiteral("edited"),
                                        QStringLiteral("origin"), QStringLiteral("retake")};
    int removed = 0;
    const QDir dir(folder);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        const QRegularExpressionMatch match = temporary.match(entry.fileName());
        if (!match.hasMatch() || keptCopies.contains(match.captured(2), Qt::CaseInsensitive) ||
            !QFileInfo(dir.filePath(match.captured(1))).isFile())
            continue;
        if (QFile::remove(entry.filePath()))
            ++removed;
    }
    return removed;
}

}  // namespace quorvel
