#pragma once
// Drawing one print sheet: the ticked photos, each scaled to cover its cell and cut to it, in
// a centred grid on white with a thin grey cutting frame around every cell, encoded as JPEG.
// Pure and synchronous: the screen runs composePage on the thread pool. Photos are handled one
// at a time; besides the canvas only the current photo is held.
#include <QByteArray>
#include <QStringList>
#include <opencv2/core.hpp>

#include "pages/print_layout/state/sheet_sizes.h"

namespace quorvel {

// The photo scaled (INTER_AREA) by the larger of the two factors so that it covers
// width × height, then the centred window of that size cut out (an odd excess loses its extra
// pixel on the right or at the bottom). A new 3-channel image.
cv::Mat coverCrop(const cv::Mat& photo, int width, int height);

// The sheet for the photo files, in their order, as JPEG (quality 95). Only the first perPage
// paths are placed. A file that does not decode leaves its cell white (still framed); a file
// that cannot be read throws std::runtime_error with the operator-facing text.
QByteArray composePage(const QStringList& paths, const Paper& paper, const Spec& spec);

}  // namespace quorvel
