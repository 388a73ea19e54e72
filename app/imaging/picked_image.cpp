/*
 * Caps a picture's width, encodes it as JPEG and leaves it in a temporary file whose path is
 * returned. A picked file is read and decoded first, then takes the same route as a camera frame.
 */
#include "imaging/picked_image.h"

#include <QDir>
#include <QTemporaryFile>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "core/file_bytes.h"
#include "imaging/image_codec.h"

namespace quorvel {

QString savePickedImage(const cv::Mat& image) {
    if (image.empty())
        throw std::runtime_error("没有可用的图像");
    cv::Mat bounded = image;
    if (image.cols > kPickedImageMaxWidth) {
        const double scale = double(kPickedImageMaxWidth) / image.cols;
        // A 4000 × 3000 picture gets scale 0.48 and becomes 1920 × 1440; the lower bound of 1
        // keeps a very flat strip from rounding to height 0.
        cv::resize(image, bounded,
                   cv::Size(kPickedImageMaxWidth, std::max(1, int(image.rows * scale + 0.5))), 0, 0,
                   cv::INTER_AREA);
    }
    const QByteArray jpeg = encodeImage(".jpg", bounded, {cv::IMWRITE_JPEG_QUALITY, 92});
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/quorvel_pick_XXXXXX.jpg"));
    // Otherwise the file would vanish when `file` is destroyed on return.
    file.setAutoRemove(false);
    if (!file.open() || file.write(jpeg) != jpeg.size() || !file.flush())
        throw std::runtime_error("无法保存图片：" + file.errorString().toStdString());
    return file.fileName();
}

QString savePickedImageFile(const QString& path) {
    const std::optional<QByteArray> bytes = readFileBytes(path);
    if (!bytes)
        throw std::runtime_error("无法读取该图片，请换一张");
    // IMREAD_COLOR applies the EXIF orientation: the page comes out upright.
    return savePickedImage(decodePicture(*bytes, cv::IMREAD_COLOR));
}

}  // namespace quorvel
