#pragma once
// The models a capture runs beside the detection worker and the matting: a face detector of
// its own for levelling and the compliance checker of finished photos, which takes that same
// detector over (one session fewer to load before a first capture: levelling and the checks
// are never wanted at the same moment). Each is loaded on first use and used by one thread at
// a time; the station's root owns one for the process, tests and benchmarks make their own.
// Any thread.
#include <QByteArray>

#include <memory>
#include <mutex>
#include <optional>
#include <opencv2/core.hpp>
#include <vector>

#include "models/compliance_report.h"
#include "models/detected_face.h"

namespace quorvel {

class ComplianceChecker;
class FaceDetector;

class CaptureModels {
public:
    CaptureModels();
    ~CaptureModels();
    CaptureModels(const CaptureModels&) = delete;
    CaptureModels& operator=(const CaptureModels&) = delete;

    // The faces of an image for levelling (capture_frame.h FaceFinder). A model that cannot be
    // loaded gives no faces: the capture then levels by its rough landmarks.
    std::vector<DetectedFace> levellingFaces(const cv::Mat& image);

    // The compliance checks of a finished ID photo (JPEG). None when the models cannot be
    // loaded or the photo not decoded: the photo is then saved without a report.
    std::optional<ComplianceReport> checkFinishedPhoto(const QByteArray& jpeg);

private:
    std::mutex m_mutex;                         // held for every load and every run
    std::unique_ptr<FaceDetector> m_detector;   // until the checker takes it over
    std::unique_ptr<ComplianceChecker> m_checker;
};

}  // namespace quorvel
