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

CaptureWarmUpSteps CaptureWarmUpSteps::station(MattingService& matting, CaptureModels& models) {
    return {
        .matting = [&matting](cv::Size stage) { matting.warmUp(stage); },
        .levelling =
            [&models] {
                models.levellingFaces(cv::Mat(kScrfdInputSize, kScrfdInputSize, CV_8UC3, cv::Scalar::all(128)));
            },
        // OpenCV builds its Lab tables on the first conversion: 115-120 ms of one core.
        .colourTables = [] { claheEnhanced(cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(64))); },
        .finishedPhotoChecks =
            [&models] {
                const cv::Mat blank(kIdPhotoHeight, kIdPhotoWidth, CV_8UC3, cv::Scalar::all(255));
                models.checkFinishedPhoto(encodeJpeg95(blank));
            },
        .fallbackMatting = [&matting] { matting.loadFallback(); },
        .textRecognizer = [] { TextRecognizer::loadModels(); },
    };
}

void CaptureWarmUp::start(cv::Size frame) {
    if (m_matting)
        return;
    // Made before the warm-up, so that it outlives its threads also at static destruction.
    ortEnv();
    const CaptureWarmUpSteps& steps = m_steps;
    const cv::Size stage = stagedSize(cropGuideRect(frame).size());
    // Matting (its session and first run, 220 ms of one core) would, behind the levelling
    // detector on one thread, still be loading when a seated student's capture reaches it;
    // the other jobs together take about as long, so each thread is done at about the same
    // time on a two-core PC whose second core the camera and the detector leave mostly free.
    m_matting = std::make_unique<SessionWarmUp>(
        std::vector<SessionWarmUp::Job>{{QStringLiteral("matting"), [&steps, stage] { steps.matting(stage); }}});
    m_beside = std::make_unique<SessionWarmUp>(std::vector<SessionWarmUp::Job>{
        {QStringLiteral("levelling detector"), steps.levelling},
        {QStringLiteral("colour tables"), steps.colourTables},
        {QStringLiteral("finished-photo checks"), steps.finishedPhotoChecks},
        {QStringLiteral("fallback matting"), steps.fallbackMatting, true},
        {QStringLiteral("text recognizer"), steps.textRecognizer, true}});
    if (m_idle)
        m_beside->release();
    m_matting->start();
    m_beside->start();
}

void CaptureWarmUp::captureIdle() {
    m_idle = true;
    if (m_beside)
        m_beside->release();
}

}  // namespace quorvel
