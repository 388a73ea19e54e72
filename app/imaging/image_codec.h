#pragma once
// Encoded image bytes <-> OpenCV images, without copying the bytes on the way in.
#include <QByteArray>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <vector>

namespace quorvel {

// cv::imdecode over the bytes; an empty image when they do not decode. For the station's
// own encodings (camera frames, stages); pictures from outside go through decodePicture.
cv::Mat decodeImage(const QByteArray& bytes, int flags);

// The most pixels a picture from outside may have: 50 megapixels covers the high-resolution
// modes of phones and cameras (48–50 MP), yet one decoded copy stays at 150 MB, so the few
// working copies of processing fit a station's memory. The decoder's own limit (2^30 pixels)
// would let a small file claim gigabytes.
inline constexpr qint64 kMaxPicturePixels = 50'000'000;

// The most a picture's decoded colour pixels may outweigh its file: the decode's memory stays
// a fixed multiple of the bytes brought in.
inline constexpr qint64 kMaxPictureExpansion = 2048;

// Decodes a picture the operator brought (a photo file, a picked image, a roster page), all
// checks made before decoding. Throws std::runtime_error with
// - "不支持的图片格式" for pictures of other formats than JPEG, PNG, BMP, WebP and classic TIFF;
// - "图片过大，请换一张" when its header declares more than kMaxPicturePixels, or a TIFF whose
//   samples would take more than 4 × kMaxPicturePixels bytes while decoding;
// - "图片不完整，请换一张" for a JPEG that ends early, or a file too small for the pixels it
//   declares (more than kMaxPictureExpansion times its size, beyond a first megabyte);
// - "无法读取该图片，请换一张" for bytes that are no picture, a header that does not tell its
//   size, or a picture that does not decode.
// Never an empty image.
cv::Mat decodePicture(const QByteArray& bytes, int flags);

// cv::imencode of the image (".png", ".jpg", …); throws cv::Exception or std::runtime_error
// when the image cannot be encoded.
QByteArray encodeImage(const char* extension, const cv::Mat& image,
                       const std::vector<int>& params = {});

// JPEG at quality 95, the station's quality for captured frames and finished photos.
QByteArray encodeJpeg95(const cv::Mat& image);

// The JPEG with its JFIF header saying `dpi` dots per inch both ways (a JFIF header is added
// after the start marker when there is none), so that other programs print it at its size.
// Bytes that are no JPEG come back unchanged.
QByteArray withJfifDensity(QByteArray jpeg, int dpi);

}  // namespace quorvel
