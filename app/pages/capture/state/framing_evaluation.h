#pragma once
// Judging one detector answer: the framing problems in the subject's own words, in the order
// they are tested. Pure functions; the capture screen's state keeps the counting.
#include <QStringList>
#include <optional>
#include <vector>

#include "compliance/face_checks.h"
#include "models/detected_face.h"

namespace quorvel {

namespace reason {
inline const QString kNoFace = QStringLiteral("请正对镜头");
inline const QString kSeveral = QStringLiteral("请单人拍摄");
inline const QString kDark = QStringLiteral("光线不足，请补光");
inline const QString kBright = QStringLiteral("光线过强，请调整");
inline const QString kNear = QStringLiteral("距离太近，请退后");
inline const QString kFar = QStringLiteral("距离太远，请靠近");
inline const QString kHigh = QStringLiteral("头部偏高，请下移");
inline const QString kLow = QStringLiteral("头部偏低，请上移");
inline const QString kTilted = QStringLiteral("请摆正头部");
inline const QString kTurned = QStringLiteral("请勿侧脸，正对镜头");
inline const QString kRight = QStringLiteral("请向左移，居中入镜");
inline const QString kLeft = QStringLiteral("请向右移，居中入镜");
inline const QString kBlurred = QStringLiteral("画面模糊，请保持清晰");
inline const QString kEyesClosed = QStringLiteral("请睁开眼睛");
inline const QString kMouthOpen = QStringLiteral("请闭上嘴巴");
inline const QString kGaze = QStringLiteral("请正视镜头");
inline const QString kChinDown = QStringLiteral("请抬头");
inline const QString kChinUp = QStringLiteral("请低头");
inline const QString kUnevenLight = QStringLiteral("面部光线不均匀");
inline const QString kSaved = QStringLiteral("已保存，请下一位");
inline const QString kNotSaved = QStringLiteral("未能保存，请离座后重新入座");
}  // namespace reason

// Below this sharpness of the face's region (imaging/frame_measures.h faceSharpness) the
// picture counts as blurred.
constexpr double kBlurredBelow = 150;

// How the student sees the live view: as the camera sees them, or as in a mirror. Left and
// right in the reasons are the sides of what the student sees.
enum class PreviewSide { AsCamera, Mirrored };

// Reasons for faces (best first) found in a W × H analysis image; `sharpness` is the best
// face's. Comparisons with values that are not numbers are false and add nothing. The face
// checks of a frame with one good face add theirs after the framing rules': closed eyes, an
// open mouth, a gaze aside, the head raised or lowered, uneven light (a turned or tilted head
// and blur already have theirs).
QStringList framingReasons(const std::vector<DetectedFace>& faces, int width, int height,
                           double brightness, double sharpness, PreviewSide side,
                           const std::optional<LiveChecks>& checks = std::nullopt);

bool sameReasons(const QStringList& a, const QStringList& b);

}  // namespace quorvel
