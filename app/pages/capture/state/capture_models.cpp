/*
 * Runs face finding and finished-photo checks under one mutex, loading models on first use and
 * turning a std::exception into an empty answer.
 */
#include "pages/capture/state/capture_models.h"

#include "compliance/compliance_checker.h"
#include "imaging/image_codec.h"
#include "inference/face_detector.h"

namespace quorvel {

// Defined here, where the detector and checker types are complete, as their unique_ptr members
// need for destruction.
CaptureModels::CaptureModels() = default;
CaptureModels::~CaptureModels() = default;

std::vector<DetectedFace> CaptureModels::levellingFaces(const cv::Mat& image) {
    const std::lock_guard lock(m_mutex);
    try {
        // Once the checker exists it holds the detector; loading another here would duplicate the
        // model.
        if (m_checker)
            return m_checker->detector().detect(image);
        if (!m_detector)
            m_detector = std::make_unique<FaceDetector>(FaceDetector::fromFile(scrfdModelPath()));
        return m_detector->detect(image);
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<ComplianceReport> CaptureModels::checkFinishedPhoto(const QByteArray& jpeg) {
    const std::lock_guard lock(m_mutex);
    try {
        // A failed load leaves m_checker null, so the next call tries again.
        if (!m_checker) {
            // The landmark models first: when they cannot be loaded, levelling keeps its detector.
            FaceAnalyser analyser = FaceAnalyser::fromAssets();
            if (!m_detector)
                m_detector = std::make_unique<FaceDetector>(FaceDetector::fromFile(scrfdModelPath()));
            m_checker = std::make_unique<ComplianceChecker>(std::move(*m_detector), std::move(analyser));
            m_detector.reset();
        }
        return m_checker->checkIdPhoto(decodeImage(jpeg, cv::IMREAD_COLOR)).report;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace quorvel
