#include "pages/capture/state/capture_pipeline.h"

#include <QCoreApplication>

#include <memory>
#include <mutex>

#include "compliance/compliance_checker.h"
#include "imaging/image_codec.h"
#include "inference/face_detector.h"
#include "inference/onnx_env.h"
#include "inference/scrfd_decoder.h"
#include "inference/text_recognizer.h"
#include "imaging/crop_geometry.h"
#include "imaging/dark_enhance.h"
#include "core/session_warm_up.h"
#include "core/off_thread.h"
#include "photo/matting_service.h"
#include "photo/photo_render.h"
#include "photo/stage_preparation.h"

namespace quorvel {

StatusCallback postedToUiThread(StatusCallback status) {
    return [status = std::move(status)](const QString& text) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [status, text] { status(text); },
                                  Qt::QueuedConnection);
    };
}

QCoro::Task<RenderResult> processCapturedPhoto(MattingService& matting, QByteArray jpeg,
                                             std::optional<FaceBox> box, StatusCallback status) {
    const StatusCallback post = postedToUiThread(status);
    QCoro::Task<PhotoStage> staging = runOffThread(
        [&matting, jpeg, box, post] { return prepareStage(matting, jpeg, box, post); });
    const PhotoStage stage = co_await staging;
    status(QStringLiteral("合成证件照…"));
    QCoro::Task<RenderResult> rendering = runOffThread([stage] {
        RenderResult photo = render(stage);
        photo.compliance = checkFinishedPhoto(photo.jpeg);
        return photo;
    });
    co_return co_await rendering;
}

std::optional<ComplianceReport> checkFinishedPhoto(const QByteArray& jpeg) {
    static std::mutex mutex;
    static std::unique_ptr<ComplianceChecker> checker;
    const std::lock_guard lock(mutex);
    try {
        if (!checker)
            checker = std::make_unique<ComplianceChecker>(ComplianceChecker::fromAssets());
        return checker->checkIdPhoto(decodeImage(jpeg, cv::IMREAD_COLOR)).report;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<DetectedFace> findFacesForLevelling(const cv::Mat& image) {
    static std::mutex mutex;
    static std::unique_ptr<FaceDetector> detector;
    const std::lock_guard lock(mutex);
    try {
        if (!detector)
            detector = std::make_unique<FaceDetector>(FaceDetector::fromFile(scrfdModelPath()));
        return detector->detect(image);
    } catch (const std::exception&) {
        return {};
    }
}

void CaptureWarmUp::start(cv::Size frame) {
    if (m_warmUp)
        return;
    // Made before the warm-up, so that it outlives its thread also at static destruction.
    ortEnv();
    MattingService& matting = m_matting;
    const cv::Size stage = stagedSize(cropGuideRect(frame).size());
    m_warmUp = std::make_unique<SessionWarmUp>(std::vector<SessionWarmUp::Job>
        // In the order a capture needs them: its levelling, a dark photo's enhancement (OpenCV
        // builds its Lab tables on the first conversion, about 80 ms), then the matting.
        {{QStringLiteral("levelling detector"),
          [] { findFacesForLevelling(cv::Mat(kScrfdInputSize, kScrfdInputSize, CV_8UC3, cv::Scalar::all(128))); }},
         {QStringLiteral("colour tables"), [] { claheEnhanced(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(64))); }},
         {QStringLiteral("matting"), [&matting, stage] { matting.warmUp(stage); }},
         {QStringLiteral("text recognizer"), [] { TextRecognizer::loadModels(); }}});
    m_warmUp->start();
}

}  // namespace quorvel
