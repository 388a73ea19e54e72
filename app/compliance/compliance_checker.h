#pragma once
// A picture judged from scratch: the face detector, then the face checks
// (compliance/face_checks.h) and, for a finished ID photo, the photo checks
// (compliance/photo_checks.h). What `quorvel check` and the photo pipeline's check after
// rendering run.
//
// Threading: created on any thread, used by one thread at a time. Move-only.
#include <opencv2/core.hpp>

#include "compliance/face_analyser.h"
#include "compliance/face_checks.h"
#include "inference/face_detector.h"
#include "models/compliance_report.h"

namespace quorvel {

class ComplianceChecker {
public:
    ComplianceChecker(FaceDetector detector, FaceAnalyser analyser);
    // The shipped detector and landmark models; throws as their constructors do.
    static ComplianceChecker fromAssets();

    // The face checks of an 8-bit B, G, R picture.
    FaceJudgement checkPicture(const cv::Mat& bgr);
    // The face checks and the photo checks of a finished ID photo. Without a usable face the
    // report holds the failed face check alone.
    FaceJudgement checkIdPhoto(const cv::Mat& photo);

    // Its detector, for a caller that runs the photo pipeline on the same thread.
    FaceDetector& detector() { return m_detector; }

private:
    FaceDetector m_detector;
    FaceAnalyser m_analyser;
};

}  // namespace quorvel
