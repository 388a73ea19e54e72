#include "widgets/photo_image.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPointer>
#include <QtConcurrent>
#include <cmath>

namespace quorvel {

bool isTruncatedJpeg(const QByteArray& bytes) {
    if (!bytes.startsWith("\xFF\xD8"))
        return false;
    // Inside a scan an FF byte is always followed by 00 or a restart marker, so an FF D9
    // after the last start of scan (FF DA) is the image's end. Embedded thumbnails come
    // before the main image's scans.
    const qsizetype lastScan = bytes.lastIndexOf("\xFF\xDA");
    return lastScan < 0 || bytes.indexOf("\xFF\xD9", lastScan + 2) < 0;
}

QImage decodePhoto(const QString& path, int width) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    file.close();
    if (isTruncatedJpeg(bytes))
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // The reader scales the stored image, which a quarter turn shows the other way round.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (turned)
        size.transpose();
    if (width > 0 && size.width() > 0 && size.height() > 0) {
        QSize scaled(width,
                     std::max(1, int(std::lround(double(size.height()) * width / size.width()))));
        if (turned)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    return reader.read();
}

void decodePhotoAsync(QObject* receiver, const QString& path, int width,
                      std::function<void(const QImage&)> deliver) {
    QFuture<QImage> decoded = QtConcurrent::run(decodePhoto, path, width);
    // A photo decoded before then() is attached would be handed over inside this call: the
    // result always goes through the receiver's event loop instead.
    decoded.then(receiver, [guard = QPointer<QObject>(receiver),
                            deliver = std::move(deliver)](const QImage& image) {
        if (!guard)
            return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard, deliver, image] {
                if (guard)
                    deliver(image);
            },
            Qt::QueuedConnection);
    });
}

QRectF placeImage(const QSizeF& image, const QRectF& box, Qt::AspectRatioMode mode) {
    QRectF placed(QPointF(), image.scaled(box.size(), mode));
    placed.moveCenter(box.center());
    return placed;
}

}  // namespace quorvel
