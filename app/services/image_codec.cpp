/*
 * Wraps OpenCV's in-memory codecs for QByteArray.
 */
#include "services/image_codec.h"

#include <stdexcept>
#include <string>

namespace quorvel {

cv::Mat decodeImage(const QByteArray& bytes, int flags) {
    if (bytes.isEmpty())
        return {};
    // This header borrows the bytes instead of copying them, so it must not outlive them. The
    // const_cast is needed because cv::Mat takes a mutable pointer; imdecode just reads.
    const cv::Mat raw(1, int(bytes.size()), CV_8U, const_cast<char*>(bytes.constData()));
    return cv::imdecode(raw, flags);
}

QByteArray encodeImage(const char* extension, const cv::Mat& image,
                       const std::vector<int>& params) {
    std::vector<uchar> buffer;
    if (!cv::imencode(extension, image, buffer, params))
        throw std::runtime_error(std::string("could not encode image as ") + extension);
    return QByteArray(reinterpret_cast<const char*>(buffer.data()), qsizetype(buffer.size()));
}

QByteArray encodeJpeg95(const cv::Mat& image) {
    return encodeImage(".jpg", image, {cv::IMWRITE_JPEG_QUALITY, 95});
}

}  // namespace quorvel
