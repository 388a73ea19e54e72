#pragma once
// What an encoded image's header says about it, read without decoding any pixel: the
// station refuses enormous or incomplete pictures before the decoder allocates for them.
#include <QByteArray>
#include <opencv2/core/types.hpp>
#include <optional>

namespace quorvel {

// The width and height the header of a JPEG, PNG, BMP, GIF, WebP, TIFF or PNM file
// declares; nothing for other formats or a header too short to hold them.
std::optional<cv::Size> declaredImageSize(const QByteArray& bytes);

// True for a JPEG whose bytes end before its end-of-image marker: a header without any
// scan, or a scan that stops early. Other formats give false.
bool jpegEndsEarly(const QByteArray& bytes);

}  // namespace quorvel
