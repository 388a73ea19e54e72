#pragma once
// EXIF orientation of a photo and turning the decoded image upright. The bytes come from
// outside (phones, cameras, files picked by the operator): every read is checked against the
// end of the data, and anything malformed simply means "no orientation" (1). Pure functions,
// safe on any thread.
#include <QByteArray>
#include <opencv2/core.hpp>

namespace quorvel {

// EXIF orientation of a JPEG (1 when there is none). Every read is bounds-checked: truncated
// or hostile data gives 1.
int readExifOrientation(const QByteArray& bytes);

// Orientation tag of the first directory of the TIFF header at `offset`, 1 when absent.
int readTiffOrientation(const QByteArray& bytes, qsizetype offset);

// Turns the image as the orientation value says: 2 mirror, 3 half turn, 6 quarter turn
// clockwise, 8 counter-clockwise; any other value leaves it as it is.
void applyOrientation(cv::Mat& image, int orientation);

}  // namespace quorvel
