/*
 * Chains the detector, the landmark analyser and the checks into one judgement, and adds the photo
 * checks only when the face could be measured.
 */
#include "compliance/compliance_checker.h"

#include "compliance/photo_checks.h"

namespace quorvel {

ComplianceChecker::ComplianceChecker(FaceDetector detector, FaceAnalyser analyser)
    : m_detector(std::move(detector)), m_analyser(std::move(analyser)) {}

ComplianceChecker ComplianceChecker::fromAssets() {
    return ComplianceChecker(FaceDetector::fromFile(scrfdModelPath()), FaceAnalyser::fromAssets());
}

FaceJudgement ComplianceChecker::checkPicture(const cv::Mat& bgr) {
    return judgeFace(m_analyser, bgr, m_detector.detect(bgr));
}

FaceJudgement ComplianceChecker::checkIdPhoto(const cv::Mat& photo) {
    FaceJudgement judgement = checkPicture(photo);
    // judgeFace sets face and measures together, so testing the measures also covers the
    // dereference of the face.
    if (judgement.measures)
        judgement.report.checks << idPhotoChecks(photo, *judgement.face, *judgement.measures);
    return judgement;
}

}  // namespace quorvel
