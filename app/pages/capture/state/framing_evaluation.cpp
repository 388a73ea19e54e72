/*
 * Turns a detector answer into messages for the person in front of the camera. Only the first face
 * is measured, mostly as shares of the image size, so those limits hold at any resolution; no face
 * at all ends the tests at once.
 */
#include "pages/capture/state/framing_evaluation.h"

#include <cmath>
#include <numbers>

namespace quorvel {

QStringList framingReasons(const std::vector<DetectedFace>& faces, int width, int height,
                           double brightness, double sharpness) {
    if (faces.empty())
        return {reason::kNoFace};
    QStringList reasons;
    const DetectedFace& f = faces.front();
    for (size_t i = 1; i < faces.size(); ++i) {
        // A smaller face in the background is ignored: beside a first face 200 wide, one 90 wide
        // with score 0.6 counts, one 80 wide does not.
        if (faces[i].w >= 0.45 * f.w && faces[i].score >= 0.6) {
            reasons << reason::kSeveral;
            break;
        }
    }
    const double W = width;
    const double H = height;
    if (brightness < 50)
        reasons << reason::kDark;
    else if (brightness > 235)
        reasons << reason::kBright;

    const double widthRatio = f.w / W;
    if (widthRatio > 0.62)
        reasons << reason::kNear;
    else if (widthRatio < 0.18)
        reasons << reason::kFar;

    const double centreY = (f.y + f.h / 2) / H;
    if (centreY < 0.34)
        reasons << reason::kHigh;
    else if (centreY > 0.62)
        reasons << reason::kLow;

    const QPointF& p0 = f.landmarks[0];
    const QPointF& p1 = f.landmarks[1];
    // Angle of the line between the first two landmarks: 100 across and 30 down gives about 16.7
    // degrees, which is reported.
    const double roll = std::abs(std::atan2(p1.y() - p0.y(), p1.x() - p0.x()) * 180 / std::numbers::pi);
    if (roll > 15)
        reasons << reason::kTilted;
    if (f.yawRatio() > 0.5)
        reasons << reason::kTurned;

    const double offset = (f.x + f.w / 2 - W / 2) / W;
    if (offset > 0.15)
        reasons << reason::kRight;
    else if (offset < -0.15)
        reasons << reason::kLeft;

    // Measured on the face's region: sharp faces of the test portraits give 900–5 000, the
    // same faces blurred with σ = 3 at the analysis size 40–90.
    if (sharpness < kBlurredBelow)
        reasons << reason::kBlurred;
    return reasons;
}

// Order matters too: the same messages in a different order count as different.
bool sameReasons(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

}  // namespace quorvel
