#include "pages/capture/state/capture_pipeline.h"

#include "pages/capture/state/capture_models.h"

#include <QCoreApplication>

#include <memory>

#include "inference/onnx_env.h"
#include "inference/scrfd_decoder.h"
#include "inference/text_recognizer.h"
#include "imaging/crop_geometry.h"
#include "imaging/dark_enhance.h"
#include "imaging/image_codec.h"
#include "core/session_warm_up.h"
#include "core/off_thread.h"
#include "photo/id_photo_frame.h"
#include "photo/matting_service.h"
#include "photo/photo_render.h"
#include "photo/captured_stage.h"
#include "photo/stage_preparation.h"

namespace quorvel {

StatusCallback postedToUiThread(StatusCallback status) {
    return [status = std::move(status)](const QString& text) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [status, text] { status(text); },
                                  Qt::QueuedConnection);
    };
}

QCoro::Task<RenderResult> processCapturedPhoto(MattingService& matting, CaptureModels& models, CapturedFrame captured,
                                               StatusCallback status) {
    const StatusCallback post = postedToUiThread(status);
    const FaceFinder find = [&models](const cv::Mat& image) { return models.levellingFaces(image); };
    QCoro::Task<PhotoStage> staging = runOffThread(
        [&matting, captured = std::move(captured), find, post] { return stageCapturedFrame(matting, captured, find, post); });
    const PhotoStage stage = co_await staging;
    status(QStringLiteral("合成证件照…"));
    QCoro::Task<RenderResult> rendering = runOffThread([stage, &models] {
        return render(stage, [&models](const QByteArray& jpeg) { return models.checkFinishedPhoto(jpeg); });
    });
    co_return co_await rendering;
}

void CaptureWarmUp::start(cv::Size frame) {
    if (m_sessions)
        return;
    // Made before the warm-up, so that it outlives its thread also at static destruction.
    ortEnv();
    MattingService& matting = m_matting;
    CaptureModels& models = m_models;
    const cv::Size stage = stagedSize(cropGuideRect(frame).size());
    // Two threads, so that the loading takes the time of its longest part on a two-core PC
    // whose second core the camera and the detector leave mostly free: the capture's
    // levelling and matting on one; on the other a dark photo's enhancement (OpenCV builds its
    // Lab tables on the first conversion, 120–150 ms) and the checks of the finished photo
    // (three models: loaded in the first capture, they held up its saving), then what a usual
    // capture never needs, once no capture is to come soon.
    m_sessions = std::make_unique<SessionWarmUp>(std::vector<SessionWarmUp::Job>
        {{QStringLiteral("levelling detector"),
          [&models] { models.levellingFaces(cv::Mat(kScrfdInputSize, kScrfdInputSize, CV_8UC3, cv::Scalar::all(128))); }},
         {QStringLiteral("matting"), [&matting, stage] { matting.warmUp(stage); }}});
    m_beside = std::make_unique<SessionWarmUp>(std::vector<SessionWarmUp::Job>
        {{QStringLiteral("colour tables"), [] { claheEnhanced(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(64))); }},
         {QStringLiteral("finished-photo checks"),
          [&models] {
              const cv::Mat blank(kIdPhotoHeight, kIdPhotoWidth, CV_8UC3, cv::Scalar::all(255));
              models.checkFinishedPhoto(encodeJpeg95(blank));
          }},
         {QStringLiteral("fallback matting"), [&matting] { matting.loadFallback(); }, true},
         {QStringLiteral("text recognizer"), [] { TextRecognizer::loadModels(); }, true}});
    if (m_idle)
        m_beside->release();
    m_sessions->start();
    m_beside->start();
}

void CaptureWarmUp::captureIdle() {
    m_idle = true;
    if (m_beside)
        m_beside->release();
}

}  // namespace quorvel
