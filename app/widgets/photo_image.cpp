#include "widgets/photo_image.h"

#include <QImageReader>
#include <QPointer>
#include <QtConcurrent>
#include <cmath>

namespace quorvel {

QImage decodePhoto(const QString& path, int width) {
    QImageReader reader(path);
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
    decoded.then(receiver, [guard = QPointer<QObject>(receiver),
                            deliver = std::move(deliver)](const QImage& image) {
        if (guard)
            deliver(image);
    });
}

QRectF placeImage(const QSizeF& image, const QRectF& box, Qt::AspectRatioMode mode) {
    QRectF placed(QPointF(), image.scaled(box.size(), mode));
    placed.moveCenter(box.center());
    return placed;
}

}  // namespace quorvel
