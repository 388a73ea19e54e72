#include "detection/scrfd_service.h"

#include <QMetaObject>
#include <exception>

#include "inference/face_detector.h"
#include "inference/face_mesh.h"
#include "inference/iris_landmark.h"
#include "inference/onnx_env.h"
#include "inference/onnx_model.h"
#include "core/boot_log.h"

namespace quorvel {

ScrfdService::ScrfdService(QString modelPath, QString meshPath, QString irisPath)
    : m_modelPath(std::move(modelPath)), m_meshPath(std::move(meshPath)), m_irisPath(std::move(irisPath)) {
    // The environment is made before the service, so it is destroyed after it: the worker's
    // session never outlives it, also at static destruction.
    ortEnv();
}

ScrfdService::~ScrfdService() {
    stop();
}

void ScrfdService::stop() {
    m_worker.reset();
    m_spawning.reset();
    m_firstFrame.reset();
    m_starting = false;
}

void ScrfdService::review(QByteArray frame, int width, int height) {
    FrameMessage message{std::move(frame), width, height};
    if (m_worker) {
        m_worker->post(std::move(message));
        return;
    }
    if (m_starting)
        return;
    m_firstFrame = std::move(message);
    startWorker();
}

void ScrfdService::startWorker() {
    m_starting = true;
    try {
        if (!m_models) {
            ModelMessage models{readModelFile(m_modelPath), {}, {}};
            if (!m_meshPath.isEmpty())
                models.meshBytes = readModelFile(m_meshPath);
            if (!m_irisPath.isEmpty())
                models.irisBytes = readModelFile(m_irisPath);
            m_models = std::move(models);
        }
        // The sink runs on the worker thread and hands each answer to the UI thread.
        m_spawning = std::make_unique<ScrfdWorker>([this](WorkerAnswer answer) { post(answer); });
    } catch (const std::exception& e) {
        m_starting = false;
        m_firstFrame.reset();
        post(ReviewError{QString::fromUtf8(e.what())});
    }
}

void ScrfdService::workerStarted() {
    if (!m_spawning)
        return;
    bootLog(QStringLiteral("scrfd worker spawned"));
    m_spawning->post(*m_models);
    m_worker = std::move(m_spawning);
    m_starting = false;
    m_worker->post(std::move(*m_firstFrame));
    m_firstFrame.reset();
}

// Queued to the thread of m_replyPort, the UI thread; callable from any thread.
void ScrfdService::post(WorkerAnswer answer) {
    QMetaObject::invokeMethod(
        &m_replyPort, [this, answer = std::move(answer)] { onMessage(answer); },
        Qt::QueuedConnection);
}

void ScrfdService::onMessage(const WorkerAnswer& answer) {
    if (std::holds_alternative<WorkerStarted>(answer)) {
        workerStarted();
    } else if (const auto* result = std::get_if<ReviewResult>(&answer)) {
        // A copy: the callback may replace or clear itself while it runs.
        if (const ReviewCallback callback = onReview)
            callback(result->faces, result->brightness, result->sharpness, result->ms, result->checksFollow);
    } else if (const auto* checks = std::get_if<ChecksResult>(&answer)) {
        if (const ChecksCallback callback = onChecks)
            callback(checks->checks, checks->ms);
    } else if (const auto* error = std::get_if<ReviewError>(&answer)) {
        if (const ReviewErrorCallback callback = onReviewError)
            callback(error->text);
    }
}

}  // namespace quorvel
