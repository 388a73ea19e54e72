#pragma once
// A captured camera frame made ready for photo processing: its 7:9 crop with the last detected
// face scaled from the analysis image to it, and the eye line's tilt, by which the staged photo
// is levelled (photo/captured_stage.h) when it is tilted by more than 0.8 degrees. The
// station's auto-capture crops right after grabbing the frame; `quorvel idphoto` does the same
// for photo files.
//
// Threads: pure computation, any thread.
#include <QString>
#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "models/detected_face.h"
#include "models/face_box.h"

namespace quorvel {

struct CapturedFrame {
    cv::Mat image;                     // the crop, B, G, R, a copy of its own
    std::optional<DetectedFace> face;  // the face in the crop's pixels; none without a face

    // The face's box; none without a face.
    std::optional<FaceBox> box() const;
};

// The rotation that levels a tilted eye line: by `degrees` about `centre`, counter-clockwise
// on screen for a positive angle (OpenCV's getRotationMatrix2D convention, y down).
struct Levelling {
    cv::Point2d centre;
    double degrees = 0;

    double tx(double x, double y) const;  // where the rotation takes the point (x, y)
    double ty(double x, double y) const;
    // The smallest axis-parallel box holding the four turned corners (not clipped).
    FaceBox turned(const FaceBox& box) const;
};

// Finds the faces of a B, G, R image, best first: the station's detector, or a test's.
using FaceFinder = std::function<std::vector<DetectedFace>(const cv::Mat& image)>;

// The eye line's tilt measured on the full-resolution crop, for levelling: the detector sees a
// square around the face (1.6 × the longer side of its box, centred on it, black where it
// leaves the crop), so the face is large and not stretched, and its landmarks are far more
// exact than those found on the small analysis image. The square is then turned by the tilt
// found so far and measured again, up to three times, because the detector's landmarks are
// most exact on an upright face. The face nearest to the square's centre is the one measured;
// none found in the first look gives none.
std::optional<double> refinedTilt(const cv::Mat& crop, const DetectedFace& face, const FaceFinder& find);

// Eye-line angle of a face in degrees: atan2 of landmark 1 minus landmark 0.
double eyeTiltDegrees(const DetectedFace& face);

// Levelling is worth it when the tilt is not 0 and more than 0.8 degrees either way.
bool needsLevelling(double tiltDegrees);

// The face with its box and landmarks multiplied by `scale` (score unchanged).
DetectedFace scaledFace(const DetectedFace& face, double scale);

// Crops a full-resolution B, G, R camera frame:
//  1. crop = cropGuideRatio(frame), shrunk to the size staging keeps (stage_preparation.h:
//     limitSize) unless that would show the levelling's detector the face square (1.6 × the
//     scaled face's longer side) smaller than its input: measuring a 12-megapixel crop costs
//     several times more and levels the photo no better;
//  2. the face (found in the analysis image, which was `previewWidth` pixels wide) scaled by
//     crop width / previewWidth.
// The frame is not changed or kept. A face with previewWidth ≤ 0 cannot be scaled and is
// dropped. Throws std::runtime_error("无法读取该图片，请换一张") for an empty frame.
CapturedFrame cropCapturedFrame(const cv::Mat& frame, int previewWidth, const std::optional<DetectedFace>& face);

// The eye line's tilt of a captured face in degrees: measured by refinedTilt with a `find`,
// by the face's rough landmarks without one, when that finds nothing or when it throws.
// 0 without a face.
double capturedTilt(const CapturedFrame& captured, const FaceFinder& find);

}  // namespace quorvel
