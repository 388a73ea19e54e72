#pragma once
// Drawing one print sheet: the ticked photos, each scaled to cover its cell and cut to it, in
// a centred grid on white with a thin grey cutting frame around every cell, encoded as JPEG.
// Pure and synchronous: the screen runs composePage on the thread pool. Photos are handled one
// at a time; besides the canvas only the current photo is held.
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <opencv2/core.hpp>

#include "pages/print_layout/state/sheet_sizes.h"

namespace quorvel {

// The centred window of the photo that, scaled (INTER_AREA) by the larger of the two factors,
// covers width × height (an odd excess loses its extra pixel on the right or at the bottom):
// cut first, then scaled, so a photo with one very long side costs no more than its cell.
// A new 3-channel image.
cv::Mat coverCrop(const cv::Mat& photo, int width, int height);

// The sheet for the photo files, in their order, as JPEG (quality 95) whose JFIF density says
// 300 dpi. Only the first perPage paths are placed. A file that cannot be read, is refused by
// its header (beyond the picture limit) or does not decode throws std::runtime_error
// "无法读取：<file name>".
QByteArray composePage(const QStringList& paths, const Paper& paper, const Spec& spec);

// As many sheets as the photos need, in their order: the first perPage photos on the first
// sheet, the next perPage on the second, and so on. Nothing for no photos.
QList<QByteArray> composeSheets(const QStringList& paths, const Paper& paper, const Spec& spec);

}  // namespace quorvel
