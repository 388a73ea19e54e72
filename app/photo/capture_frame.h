#pragma once
// Preparation of a captured camera frame for photo processing: the 7:9 crop encoded as JPEG,
// the last detected face scaled from the analysis image to the crop, and the crop levelled
// when the eye line is tilted by more than 0.8 degrees. The station's auto-capture calls it
// right after grabbing the frame; `quorvel idphoto` does the same for photo files.
//
// Threads: pure computation, any thread. The status callback runs on the calling thread.
#include <QByteArray>
#include <QString>
#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "models/detected_face.h"
#include "models/face_box.h"

namespace quorvel {

struct CapturedFrame {
    QByteArray jpeg;              // the crop (levelled when `levelled`), JPEG quality 95
    std::optional<FaceBox> face;  // the face box in the JPEG's pixels; none without a face
    double tiltDegrees = 0;       // eye-line angle of the scaled face; 0 without a face
    bool levelled = false;        // the crop was turned by tiltDegrees about the face centre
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

// Prepares a full-resolution B, G, R camera frame:
//  1. crop = cropGuideRatio(frame), shrunk to the size staging keeps (stage_preparation.h:
//     limitSize) unless that would show the levelling's detector the face square (1.6 × the
//     scaled face's longer side) smaller than its input: levelling and encoding a 12-megapixel
//     crop costs several times more and gives the same photo within JPEG noise;
//     s = crop width / previewWidth;
//  2. the face (found in the analysis image, which was `previewWidth` pixels wide) scaled by s;
//  3. the crop encoded as JPEG at quality 95; face box = the scaled face's box;
//  4. with a `find`, the eye line is measured by refinedTilt (by the scaled face's landmarks
//     when that finds nothing);
//  5. when that eye line is tilted (needsLevelling): `status("端正构图…")`, then
//     the JPEG is decoded, turned about the box centre (INTER_LINEAR, same size, the uncovered
//     corners filled by mirroring the frame's border into them)
//     and encoded again, and the box becomes Levelling::turned of the box. A failure while
//     levelling is swallowed: the unlevelled JPEG and box are returned.
// The frame is not changed or kept. A face with previewWidth ≤ 0 cannot be scaled and is
// dropped. Throws std::runtime_error("无法读取该图片，请换一张") for an empty frame and
// OpenCV's exception when the crop cannot be encoded.
CapturedFrame prepareCapturedFrame(const cv::Mat& frame, int previewWidth,
                                   const std::optional<DetectedFace>& face,
                                   const std::function<void(const QString&)>& status,
                                   const FaceFinder& find = {});

}  // namespace quorvel
