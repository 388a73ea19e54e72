/*
 * Cuts a camera frame to the guide's crop, carries the detected face over into the crop's pixels
 * and measures how far its eye line is tilted. cropCapturedFrame() comes first; capturedTilt()
 * works on its result and prefers the angle refinedTilt() measures over the one from the rough
 * landmarks. Levelling computes where a rotation takes points, so that a face box can follow a
 * turned picture. Nothing is kept between calls.
 */
#include "photo/capture_frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "inference/scrfd_decoder.h"
#include "imaging/crop_geometry.h"
#include "photo/stage_preparation.h"

namespace quorvel {

namespace {
constexpr double kLevelBelowDegrees = 0.8;  // tilts up to this are left alone

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}
}  // namespace

// tx and ty need the same signs as getRotationMatrix2D, or boxes would part from the picture. At
// 90 degrees the point 10 to the right of the centre goes to 10 above it.
double Levelling::tx(double x, double y) const {
    const double a = radians(degrees);
    return centre.x + std::cos(a) * (x - centre.x) + std::sin(a) * (y - centre.y);
}

double Levelling::ty(double x, double y) const {
    const double a = radians(degrees);
    return centre.y - std::sin(a) * (x - centre.x) + std::cos(a) * (y - centre.y);
}

// The result grows with the angle: a 100 × 100 box turned by 10 degrees is about 116 wide and
// high.
FaceBox Levelling::turned(const FaceBox& box) const {
    const double xs[] = {box.x, box.x + box.w};
    const double ys[] = {box.y, box.y + box.h};
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const double x : xs)
        for (const double y : ys) {
            left = std::min(left, tx(x, y));
            right = std::max(right, tx(x, y));
            top = std::min(top, ty(x, y));
            bottom = std::max(bottom, ty(x, y));
        }
    return {left, top, right - left, bottom - top};
}

// Positive when landmark 1 is lower on screen than landmark 0, so a Levelling by this same angle
// makes the line level. (100, 100) and (200, 110) give about 5.7 degrees.
double eyeTiltDegrees(const DetectedFace& face) {
    const QPointF& p0 = face.landmarks[0];
    const QPointF& p1 = face.landmarks[1];
    return std::atan2(p1.y() - p0.y(), p1.x() - p0.x()) * 180.0 / std::numbers::pi;
}

bool needsLevelling(double tiltDegrees) {
    return tiltDegrees != 0 && std::abs(tiltDegrees) > kLevelBelowDegrees;
}

DetectedFace scaledFace(const DetectedFace& face, double scale) {
    DetectedFace scaled = face;
    scaled.x *= scale;
    scaled.y *= scale;
    scaled.w *= scale;
    scaled.h *= scale;
    for (QPointF& point : scaled.landmarks) point *= scale;
    return scaled;
}

namespace {

constexpr double kLevellingView = 1.6;  // the levelling's square, in face sides

// Whether the crop may be shrunk to the staged size before its eye line is measured: it is
// larger than that, and the levelling's square around the face (when there is one) stays at
// least as large as the detector's input.
bool shrinkFirst(cv::Size crop, int previewWidth, const std::optional<DetectedFace>& face) {
    const cv::Size staged = stagedSize(crop);
    if (staged == crop)
        return false;
    // No face will be measured in this case, so no detail is lost to the levelling.
    if (!face || previewWidth <= 0)
        return true;
    // The face is still in preview pixels here. With a longer side of 100, a preview 640 wide and
    // a staged width of 1280, the square is 1.6 × 100 × 2 = 320 pixels.
    const double side = kLevellingView * std::max(face->w, face->h) * staged.width / previewWidth;
    return side >= kScrfdInputSize;
}

}  // namespace

std::optional<double> refinedTilt(const cv::Mat& crop, const DetectedFace& face, const FaceFinder& find) {
    constexpr int kLooks = 3;
    constexpr double kSettledDegrees = 0.2;
    const double side = kLevellingView * std::max(face.w, face.h);
    // Written as a negation so that NaN is refused too; infinity must not reach lround below.
    if (!(side >= 8) || !std::isfinite(side))
        return std::nullopt;
    const cv::Point2d centre(face.x + face.w / 2, face.y + face.h / 2);
    const cv::Rect square(int(std::lround(centre.x - side / 2)), int(std::lround(centre.y - side / 2)),
                          int(std::lround(side)), int(std::lround(side)));
    const cv::Rect inside = square & cv::Rect(0, 0, crop.cols, crop.rows);
    if (inside.empty())
        return std::nullopt;
    // The view keeps the square's full size even where the crop ends, so the face stays at its
    // middle, the point the looks turn about. A square starting at x = -20 has its picture copied
    // in from column 20 on.
    cv::Mat view(square.size(), crop.type(), cv::Scalar::all(0));
    crop(inside).copyTo(view(inside - square.tl()));

    const cv::Point2f middle(float(side / 2), float(side / 2));
    std::optional<double> tilt;
    for (int look = 0; look < kLooks; ++look) {
        cv::Mat turned;
        // Each turn starts from the untouched view with the whole angle so far, so the blur of
        // interpolation does not add up from look to look.
        if (tilt)
            cv::warpAffine(view, turned, cv::getRotationMatrix2D(middle, *tilt, 1.0), view.size(), cv::INTER_LINEAR,
                           cv::BORDER_CONSTANT, cv::Scalar::all(0));
        else
            turned = view;
        const std::vector<DetectedFace> found = find(turned);
        const auto distance = [&middle](const DetectedFace& f) {
            return std::hypot(f.x + f.w / 2 - middle.x, f.y + f.h / 2 - middle.y);
        };
        const auto nearest = std::min_element(found.begin(), found.end(), [&](const DetectedFace& a, const DetectedFace& b) {
            return distance(a) < distance(b);
        });
        // A later look that finds nothing keeps the angle summed up so far.
        if (nearest == found.end())
            break;
        const double remaining = eyeTiltDegrees(*nearest);
        // The turned view shows just what is left of the tilt, so the readings add up: 6.0, 0.5
        // and 0.1 give 6.6, and the last, below 0.2, ends the looks.
        tilt = tilt.value_or(0) + remaining;
        if (std::abs(remaining) < kSettledDegrees)
            break;
    }
    return tilt;
}

std::optional<FaceBox> CapturedFrame::box() const {
    if (!face)
        return std::nullopt;
    return FaceBox{face->x, face->y, face->w, face->h};
}

CapturedFrame cropCapturedFrame(const cv::Mat& frame, int previewWidth, const std::optional<DetectedFace>& face) {
    if (frame.empty())
        throw std::runtime_error("无法读取该图片，请换一张");
    CapturedFrame captured;
    cv::Mat crop = cropGuideRatio(frame);
    if (shrinkFirst(crop.size(), previewWidth, face))
        limitSize(crop, std::nullopt);
    // Sharing the frame's buffer would let later writes to the frame change the captured image. A
    // crop that was shrunk has its own buffer and needs no second copy.
    captured.image = crop.u == frame.u ? crop.clone() : crop;  // a view of the frame is copied
    // Has to follow the shrinking, since the factor uses the final width: a crop 1400 wide from a
    // preview of 700 doubles the face's coordinates.
    if (face && previewWidth > 0)
        captured.face = scaledFace(*face, double(crop.cols) / previewWidth);
    return captured;
}

double capturedTilt(const CapturedFrame& captured, const FaceFinder& find) {
    if (!captured.face)
        return 0;
    std::optional<double> tilt;
    if (find) {
        try {
            tilt = refinedTilt(captured.image, *captured.face, find);
        } catch (const std::exception&) {
            // The rough landmarks still serve.
        }
    }
    return tilt.value_or(eyeTiltDegrees(*captured.face));
}

}  // namespace quorvel
