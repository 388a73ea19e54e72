/*
 * Judges a picture in two stages. The detector's faces are first reduced to a subject and a head
 * count; only a count of exactly one lets the landmark models run and the remaining checks follow.
 * The live view and the full judgement share this path, and the live one adds the levelled pitch.
 * Measurements that cannot be taken for lack of pixels become 0, which fails the lower limits they
 * are held to.
 */
#include "compliance/face_checks.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <opencv2/imgproc.hpp>

#include "compliance/compliance_limits.h"
#include "imaging/frame_measures.h"

namespace quorvel {

namespace {

using namespace limits;

ComplianceCheck atMost(const QString& name, double value, double limit) {
    return {name, value <= limit, value, limit};
}

ComplianceCheck atLeast(const QString& name, double value, double limit) {
    return {name, value >= limit, value, limit};
}

// A two-sided limit: the value against the bound it is nearer to (the one it broke).
ComplianceCheck within(const QString& name, double value, double low, double high) {
    // An exposure of 230 lies 15 from the upper bound 215 and 170 from the lower bound 60, so 215
    // is reported. A passing value also gets its nearer bound, and a tie takes the upper one.
    const bool nearLow = std::abs(value - low) < std::abs(value - high);
    return {name, value >= low && value <= high, value, nearLow ? low : high};
}

double meanGrey(const cv::Mat& grey, cv::Rect region) {
    // Landmarks may lie outside the picture, so the region is clipped before it is read.
    region &= cv::Rect(0, 0, grey.cols, grey.rows);
    if (region.width < 2 || region.height < 2)
        return 0;
    return cv::mean(grey(region))[0];
}

cv::Rect rectBetween(double left, double top, double right, double bottom) {
    // Sorts the sides, so corners that swap places on a turned or tilted head still span a proper
    // rectangle.
    return cv::Rect(cv::Point(int(std::lround(std::min(left, right))), int(std::lround(std::min(top, bottom)))),
                    cv::Point(int(std::lround(std::max(left, right))), int(std::lround(std::max(top, bottom)))));
}

// The face region scaled so that the face is kSharpnessFaceWidth wide: a near face and a far
// one are held to the same limit.
double scaledFaceSharpness(const cv::Mat& bgr, const DetectedFace& face) {
    // One face width and height of surroundings on each side, clipped to the picture.
    const cv::Rect around = cv::Rect(int(face.x - face.w), int(face.y - face.h), int(3 * face.w), int(3 * face.h)) &
                            cv::Rect(0, 0, bgr.cols, bgr.rows);
    if (around.width < 8 || around.height < 8 || face.w <= 0)
        return 0;
    const double scale = kSharpnessFaceWidth / face.w;
    cv::Mat scaled;
    // Shrinking averages the source pixels, since skipping them would create false edges that
    // count as sharpness. A face 400 wide is halved, one 100 wide is doubled.
    cv::resize(bgr(around), scaled, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    // The face's position is passed relative to the clipped region and in scaled pixels, so it
    // must use the same origin and scale as the crop.
    return faceSharpness(scaled, (face.x - around.x) * scale, (face.y - around.y) * scale, face.w * scale,
                         face.h * scale)
        .value_or(0);
}

}  // namespace

int peopleIn(const std::vector<DetectedFace>& faces) {
    const std::optional<DetectedFace> subject = subjectFace(faces);
    if (!subject)
        return 0;
    int people = 0;
    for (const DetectedFace& f : faces)
        if (f.w >= kSimilarWidth * subject->w && (f.score >= kSimilarScore || f.w == subject->w))
            ++people;
    return people;
}

std::optional<DetectedFace> subjectFace(const std::vector<DetectedFace>& faces) {
    if (faces.empty())
        return std::nullopt;
    // Of equally wide faces the first wins, which is the better one in a list sorted best first.
    return *std::max_element(faces.begin(), faces.end(),
                             [](const DetectedFace& a, const DetectedFace& b) { return a.w < b.w; });
}

ComplianceCheck faceCheck(const std::vector<DetectedFace>& faces) {
    const std::optional<DetectedFace> subject = subjectFace(faces);
    // When even the widest face is too small the value is 0, however many faces there are. Both 0
    // and 2 or more fail the check.
    const int people = subject && subject->w >= kMinFaceWidth ? peopleIn(faces) : 0;
    return {QStringLiteral("face"), people == 1, double(people), 1};
}

double levelledPitch(const FaceMeasures& m) {
    // The offset is negative, so this raises the value: a raw -3.4 becomes -0.4.
    return m.pitch - kPitchLevel;
}

QList<ComplianceCheck> faceChecks(const cv::Mat& bgr, const DetectedFace& face, const FaceMeasures& m) {
    QList<ComplianceCheck> checks;
    checks << atLeast(QStringLiteral("eyesOpen"), m.eyeOpen, kEyeOpenAtLeast);
    checks << atMost(QStringLiteral("mouthClosed"), m.mouthGap, kMouthGapAtMost);

    // The head's pose is one check: its value is the angle furthest beyond (or nearest to)
    // its own limit, with that limit.
    const double pitch = levelledPitch(m);
    const std::array<std::pair<double, double>, 3> pose{
        {{std::abs(m.yaw), kYawAtMost}, {std::abs(pitch), kPitchAtMost}, {std::abs(m.roll), kRollAtMost}}};
    // Angles are compared as shares of their own limits: a yaw of 12 uses 0.8 of its 15 and a roll
    // of 9 uses 0.9 of its 10, so the roll is reported. If this worst one passes, the other two do
    // as well.
    const auto worst = std::max_element(pose.begin(), pose.end(), [](const auto& a, const auto& b) {
        return a.first / a.second < b.first / b.second;
    });
    checks << atMost(QStringLiteral("headPose"), worst->first, worst->second);
    checks << atMost(QStringLiteral("gaze"), std::abs(m.gaze), kGazeAtMost);
    checks << atLeast(QStringLiteral("sharpness"), scaledFaceSharpness(bgr, face), kSharpAtLeast);

    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    const std::vector<cv::Point3d>& p = m.mesh;
    const double eyeRow = (p[mesh::kRightEyeOuter].y + p[mesh::kLeftEyeOuter].y) / 2;
    const double mouthRow = (p[mesh::kMouthRight].y + p[mesh::kMouthLeft].y) / 2;
    const double inner = meanGrey(grey, rectBetween(p[mesh::kRightEyeOuter].x, eyeRow, p[mesh::kLeftEyeOuter].x, mouthRow));
    checks << within(QStringLiteral("exposure"), inner, kExposureAtLeast, kExposureAtMost);

    // The halves beside the nose, from the face's side to a little short of the nose, between
    // the eye line and the mouth.
    const double nose = p[mesh::kNoseTip].x;
    const double rightSide = p[mesh::kFaceRight].x;
    const double leftSide = p[mesh::kFaceLeft].x;
    // The two strips mirror each other around the nose. With the nose at 100 and the sides at 40
    // and 160 they span 49 to 88 and 112 to 151.
    const double one = meanGrey(grey, rectBetween(rightSide + 0.15 * (nose - rightSide), eyeRow,
                                                  nose - 0.2 * (nose - rightSide), mouthRow));
    const double other = meanGrey(grey, rectBetween(nose + 0.2 * (leftSide - nose), eyeRow,
                                                    leftSide - 0.15 * (leftSide - nose), mouthRow));
    const double brighter = std::max(one, other);
    // Means of 90 and 120 give 0.75, which passes. Two black or empty halves give 0 and fail,
    // without dividing by zero.
    checks << atLeast(QStringLiteral("lighting"), brighter > 0 ? std::min(one, other) / brighter : 0, kLightingAtLeast);
    return checks;
}

bool takesLiveChecks(const std::vector<DetectedFace>& faces) {
    return faceCheck(faces).ok;
}

LiveChecks liveChecks(FaceAnalyser& analyser, const cv::Mat& bgr, const std::vector<DetectedFace>& faces) {
    // judgeFace applies the same face check, so past this guard the measures are set and may be
    // dereferenced below.
    if (!takesLiveChecks(faces))
        throw std::invalid_argument("no single face of usable size to check");
    FaceJudgement judgement = judgeFace(analyser, bgr, faces);
    return LiveChecks{std::move(judgement.report), levelledPitch(*judgement.measures)};
}

FaceJudgement judgeFace(FaceAnalyser& analyser, const cv::Mat& bgr, const std::vector<DetectedFace>& faces) {
    FaceJudgement judgement;
    const ComplianceCheck face = faceCheck(faces);
    judgement.report.checks << face;
    // Face and measures stay empty here, and callers rely on that to tell a judged face from a
    // rejected picture.
    if (!face.ok)
        return judgement;
    judgement.face = subjectFace(faces);
    judgement.measures = analyser.measure(bgr, *judgement.face);
    judgement.report.checks << faceChecks(bgr, *judgement.face, *judgement.measures);
    return judgement;
}

}  // namespace quorvel
