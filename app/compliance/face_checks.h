#pragma once
// The checks of a face picture: `face` (exactly one person, of usable size), then for that
// face `eyesOpen`, `mouthClosed`, `headPose`, `gaze`, `sharpness`, `exposure` and `lighting`,
// each with the value measured and the limit it was held to (compliance/compliance_limits.h).
// Pure functions over the measures, any thread; judgeFace runs the landmark models.
#include <QList>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "compliance/face_analyser.h"
#include "models/compliance_report.h"
#include "models/detected_face.h"

namespace quorvel {

// The faces (best first) that count as people: the widest one and every face of similar
// width and a firm score.
int peopleIn(const std::vector<DetectedFace>& faces);

// The widest face: the subject. Nothing when there is no face.
std::optional<DetectedFace> subjectFace(const std::vector<DetectedFace>& faces);

// `face`: value the number of people whose face is of usable size, limit 1.
ComplianceCheck faceCheck(const std::vector<DetectedFace>& faces);

// The checks of the subject's face from its measures, in the order listed above.
QList<ComplianceCheck> faceChecks(const cv::Mat& bgr, const DetectedFace& face, const FaceMeasures& m);

// The head's pitch with the model's offset taken off: positive with the chin raised.
double levelledPitch(const FaceMeasures& m);

// A face picture judged: the report and, when the face check passed, the measures behind it.
struct FaceJudgement {
    ComplianceReport report;
    std::optional<FaceMeasures> measures;
    std::optional<DetectedFace> face;  // the subject, when the face check passed
};

// What the live view gets of a frame with one good face: the face checks and the head's
// levelled pitch (which way to move it).
struct LiveChecks {
    ComplianceReport report;
    double pitch = 0;
};

// Whether a live frame with these faces gets the face checks: only when it shows exactly one
// person of usable size (the framing rules speak for an empty seat or a crowd).
bool takesLiveChecks(const std::vector<DetectedFace>& faces);

// The face checks of a live frame whose faces take them (std::invalid_argument for others).
// ONNX Runtime's errors propagate.
LiveChecks liveChecks(FaceAnalyser& analyser, const cv::Mat& bgr, const std::vector<DetectedFace>& faces);

// Judges the faces the detector found in `bgr`: the face check, then, when it passes, the
// checks of the subject's face (the landmark models run once). ONNX Runtime's errors
// propagate.
FaceJudgement judgeFace(FaceAnalyser& analyser, const cv::Mat& bgr, const std::vector<DetectedFace>& faces);

}  // namespace quorvel
