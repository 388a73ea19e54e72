#pragma once
// Encoded image bytes <-> OpenCV images, without copying the bytes on the way in.
#include <QByteArray>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace quorvel {

// cv::imdecode over the bytes; an empty image when they do not decode.
cv::Mat decodeImage(const QByteArray& bytes, int flags);

// cv::imencode of the image (".png", ".jpg", …); throws cv::Exception or std::runtime_error
// when the image cannot be encoded.
QByteArray encodeImage(const char* extension, const cv::Mat& image,
                       const std::vector<int>& params = {});

// JPEG at quality 95, the station's quality for captured frames and finished photos.
QByteArray encodeJpeg95(const cv::Mat& image);

}  // namespace quorvel
