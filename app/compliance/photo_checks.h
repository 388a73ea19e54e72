#pragma once
// The checks only a finished ID photo gets: `background` (the space beside and above the head
// plain and of the chosen colour: no leftover objects or other people) and `framing` (head
// height from the top of the hair to the chin, and the margin above the hair, as rendered).
// Pure functions, any thread.
#include <QList>
#include <opencv2/core.hpp>

#include "compliance/face_analyser.h"
#include "models/compliance_report.h"
#include "models/detected_face.h"

namespace quorvel {

// The background every ID photo is rendered on.
inline const cv::Scalar kIdPhotoBackground(255, 255, 255);

// `background` and `framing` of a finished photo (8-bit B, G, R) with its subject's face and
// measures.
QList<ComplianceCheck> idPhotoChecks(const cv::Mat& photo, const DetectedFace& face, const FaceMeasures& m,
                                     const cv::Scalar& background = kIdPhotoBackground);

}  // namespace quorvel
