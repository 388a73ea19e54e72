#include "pages/capture/state/framing_evaluation.h"

#include <cmath>
#include <numbers>

#include "compliance/compliance_limits.h"

namespace quorvel {

namespace {

bool failed(const ComplianceReport& report, const char* name) {
    const ComplianceCheck* check = report.find(QLatin1String(name));
    return check && !check->ok;
}

QStringList faceCheckReasons(const LiveChecks& checks) {
    QStringList reasons;
    const ComplianceReport& r = checks.report;
    if (failed(r, "eyesOpen"))
        reasons << reason::kEyesClosed;
    if (failed(r, "mouthClosed"))
        reasons << reason::kMouthOpen;
    if (failed(r, "gaze"))
        reasons << reason::kGaze;
    // The pose check also holds yaw and roll, which have reasons of their own above; only the
    // pitch beyond its limit says which way to move.
    if (checks.pitch > limits::kPitchAtMost)
        reasons << reason::kChinUp;
    else if (checks.pitch < -limits::kPitchAtMost)
        reasons << reason::kChinDown;
    if (failed(r, "lighting"))
        reasons << reason::kUnevenLight;
    return reasons;
}

}  // namespace

QStringList framingReasons(const std::vector<DetectedFace>& faces, int width, int height,
                           double brightness, double sharpness, PreviewSide side,
                           const std::optional<LiveChecks>& checks) {
    if (faces.empty())
        return {reason::kNoFace};
    QStringList reasons;
    const DetectedFace& f = faces.front();
    for (size_t i = 1; i < faces.size(); ++i) {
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
    const double roll = std::abs(std::atan2(p1.y() - p0.y(), p1.x() - p0.x()) * 180 / std::numbers::pi);
    if (roll > 15)
        reasons << reason::kTilted;
    if (f.yawRatio() > 0.5)
        reasons << reason::kTurned;

    // Right of centre as the student sees the face: in a mirror the camera's right is left.
    const double cameraOffset = (f.x + f.w / 2 - W / 2) / W;
    const double offset = side == PreviewSide::Mirrored ? -cameraOffset : cameraOffset;
    if (offset > 0.15)
        reasons << reason::kRight;
    else if (offset < -0.15)
        reasons << reason::kLeft;

    // Measured on the face's region: sharp faces of the test portraits give 900–5 000, the
    // same faces blurred with σ = 3 at the analysis size 40–90.
    if (sharpness < kBlurredBelow)
        reasons << reason::kBlurred;
    if (checks)
        reasons << faceCheckReasons(*checks);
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
