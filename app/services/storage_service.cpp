/*
 * Writes photos into one folder and lists those in it, with the file work off the UI thread.
 * saveImage() cleans the name with sanitize(), makes the folder, settles on a file name and
 * returns the path written. The jobs capture copies instead of the service, so they share no state
 * with it.
 */
#include "services/storage_service.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>
#include <functional>
#include <QRegularExpression>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/off_thread.h"
#include "platform/paths.h"
#include "platform/white_space.h"

namespace quorvel {

StorageService& StorageService::instance() {
    static StorageService service(photoRoot());
    return service;
}

QString StorageService::sanitize(const QString& name) {
    static const QRegularExpression reserved(QStringLiteral("[\\\\/:*?\"<>|\\r\\n\\t]"));
    QString safe = withoutWhiteSpace(QString(name).replace(reserved, QStringLiteral("_"))).trimmed();
    // Cut from the front, so the extension survives: a 100-unit name ending in .jpg loses its
    // first 20 units.
    if (safe.size() > 80)
        safe = safe.right(80);
    if (safe.isEmpty())
        return QStringLiteral("photo_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    return safe;
}

QCoro::Task<QString> StorageService::saveImage(QString name, QByteArray bytes, Existing existing) {
    const QString folder = m_folder;
    const QString safe = sanitize(name);
    QCoro::Task<QString> write = runOffThread([folder, safe, bytes, existing] {
        if (!QDir().mkpath(folder))
            throw std::runtime_error(
                (QStringLiteral("无法创建文件夹：") + QDir::toNativeSeparators(folder)).toStdString());
        QString file = safe;
        // With a.jpg and a_2.jpg present, a.jpg becomes a_3.jpg. The number goes before the last
        // suffix only: a.b.jpg gives a.b_2.jpg.
        if (existing == Existing::Keep) {
            const QFileInfo info(safe);
            const QString base = info.completeBaseName();
            const QString ending = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
            for (int n = 2; QFileInfo::exists(folder + QLatin1Char('/') + file); ++n)
                file = base + QLatin1Char('_') + QString::number(n) + ending;
        }
        // The full path as the operator's file explorer shows it: it is what the roster stores.
        const QString path = QDir::toNativeSeparators(folder + QLatin1Char('/') + file);
        writeFileAtomically(path, bytes);
        return path;
    });
    co_return co_await write;
}

QCoro::Task<QStringList> StorageService::listPhotos() const {
    const QString dir = m_folder;
    // Listing a large folder is file-system work.
    QCoro::Task<QStringList> listing = runOffThread([dir] {
        QStringList found;
        // Subfolders are not entered; a missing folder gives an empty list.
        QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.toLower().endsWith(QStringLiteral(".jpg")))
                found << path;
        }
        // The iterator promises no order. This one is descending by path text, not by date or
        // number: photo_9.jpg comes before photo_10.jpg.
        std::sort(found.begin(), found.end(), std::greater<>());
        return found;
    });
    co_return co_await listing;
}

}  // namespace quorvel
