#pragma once
// Photo files as the view pieces show them: decoded off the UI thread, placed in a box.
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>
#include <functional>

namespace quorvel {

// Reads the photo at path, turned upright by its orientation tag and scaled to `width`
// pixels wide with its aspect kept (0: its own size). A null image when the file cannot be
// read, also when it is a JPEG cut short (the decoder would grey out what is missing). Any
// thread.
QImage decodePhoto(const QString& path, int width);

// JPEG bytes that end before the image does: no end-of-image marker after the last scan.
// False for anything that is not a JPEG.
bool isTruncatedJpeg(const QByteArray& bytes);

// decodePhoto on the thread pool; `deliver` runs from the receiver's event loop with the
// result (never inside this call), and not at all when the receiver is gone by then.
void decodePhotoAsync(QObject* receiver, const QString& path, int width,
                      std::function<void(const QImage&)> deliver);

// Where an image of `image` size goes in box, centred: filling it and cut at the sides
// (Qt::KeepAspectRatioByExpanding) or wholly inside it (Qt::KeepAspectRatio).
QRectF placeImage(const QSizeF& image, const QRectF& box, Qt::AspectRatioMode mode);

}  // namespace quorvel
