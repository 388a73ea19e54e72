#pragma once
// The image picker's hand-over: the picked image written as a temporary JPEG at most 1920
// pixels wide, without the original's metadata, whose path the screens pass on. Safe to call
// from any thread; each call makes a new file in the system temporary folder.
#include <QString>
#include <opencv2/core.hpp>

namespace quorvel {

inline constexpr int kPickedImageMaxWidth = 1920;

// A camera frame (BGR). Throws std::runtime_error with an operator-facing text when the file
// cannot be written.
QString savePickedImage(const cv::Mat& image);

// An image file chosen from the photo library, turned upright by its EXIF orientation.
// Decoded with decodePicture's checks; throws its texts, or "无法读取该图片，请换一张" when
// the file cannot be read.
QString savePickedImageFile(const QString& path);

}  // namespace quorvel
