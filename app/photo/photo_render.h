#pragma once
// The second half of making an ID photo: from a stage (photo/stage_preparation.h) to the
// finished 413 × 531 JPEG (matte clean-up, removal of the old background's colour from hair
// and edges, white background, head framing, colour balance), with the cut-out kept beside
// it (photo/photo_cutout.h).
//
// Threads: pure functions without state, safe on any thread (the station runs render through
// QtConcurrent and waits). Failures are exceptions whose what() is the operator's text.
#include <QByteArray>
#include <functional>
#include <opencv2/core.hpp>
#include <optional>

#include "models/face_box.h"
#include "models/photo_stage.h"

namespace quorvel {

// The compliance checks of a finished ID photo (its JPEG); none when it could not be checked.
using FinishedPhotoCheck = std::function<std::optional<ComplianceReport>(const QByteArray& jpeg)>;

// The finished ID photo of a stage. With a `check`, the photo is checked while its cut-out is
// still being encoded on a thread of its own, and the report is the result's `compliance`.
// Writes no file; every failure propagates (a stage without a colour image and a matte of its
// size throws std::runtime_error("无法读取该图片，请换一张")).
RenderResult render(const PhotoStage& stage, const FinishedPhotoCheck& check = {});

// Bounding box of the matte's pixels above 24 (width = last − first column), or none when it
// would be empty in either direction.
std::optional<cv::Rect> alphaBBox(const cv::Mat& matte);

// Where a staged-image pixel lands in the output photo: x' = (x − cropLeft + offsetX) · scaleX,
// y' = (y − cropTop + offsetY) · scaleY (the crop, its offsets on the canvas, the scaling).
struct OutputMapping {
    int cropLeft = 0;
    int cropTop = 0;
    int offsetX = 0;
    int offsetY = 0;
    double scaleX = 1;
    double scaleY = 1;
};

// A gentle colour balance (at most 12 %) of the skin region around the face box in the
// 413 × 531 output; the box is in staged-image pixels and is mapped by `mapping`. No box, a
// degenerate region or a near-black region leave the image unchanged. With `person` (the
// matte in the output's pixels) the balance is mixed in only as far as the person covers a
// pixel, so that the background beside the head keeps its exact colour.
void lightSkinCorrection(cv::Mat& image, const std::optional<FaceBox>& face,
                         const OutputMapping& mapping, const cv::Mat& person = cv::Mat());

// A three-channel float image with the single channel's value in each of B, G, R.
cv::Mat expandCh3(const cv::Mat& single);

}  // namespace quorvel
