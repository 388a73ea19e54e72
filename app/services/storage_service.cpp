#include "services/storage_service.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QtConcurrent>
#include <qcoro/qcorofuture.h>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/paths.h"

namespace quorvel {

StorageService& StorageService::instance() {
    static StorageService service;
    return service;
}

QString StorageService::sanitize(const QString& name) {
    static const QRegularExpression reserved(QStringLiteral("[\\\\/:*?\"<>|\\r\\n\\t]"));
    static const QRegularExpression space(QStringLiteral("\\s"),
                                          QRegularExpression::UseUnicodePropertiesOption);
    QString safe = QString(name).replace(reserved, QStringLiteral("_")).remove(space).trimmed();
    if (safe.size() > 80)
        safe = safe.right(80);
    if (safe.isEmpty())
        return QStringLiteral("photo_") + QString::number(QDateTime::currentMSecsSinceEpoch());
    return safe;
}

QCoro::Task<QString> StorageService::saveImage(QString name, QByteArray bytes) {
    const QString folder = photoRoot();
    const QString path = folder + QLatin1Char('/') + sanitize(name);
    // The future is a named local: GCC 12 destroys temporaries of a co_await expression that
    // hold lambdas twice.
    QFuture<QString> write = QtConcurrent::run([folder, path, bytes]() -> QString {
        try {
            if (!QDir().mkpath(folder))
                return QStringLiteral("无法创建文件夹：") + QDir::toNativeSeparators(folder);
            writeFileAtomically(path, bytes);
            return {};
        } catch (const std::exception& e) {
            return QString::fromStdString(e.what());
        }
    });
    const QString error = co_await write;
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    co_return path;
}

}  // namespace quorvel
