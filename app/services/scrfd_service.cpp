#include "services/scrfd_service.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>

#include "inference/onnx_env.h"
#include "services/boot_log.h"
#include "inference/face_detector.h"

namespace quorvel {

ScrfdService& ScrfdService::instance() {
    static ScrfdService service(scrfdModelPath());
    static const bool stopsWithApplication = [] {
        // Post routines run at the start of ~QCoreApplication, while answers can still be
        // posted; a process without one stops the worker in the destructor.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { instance().stop(); });
        return true;
    }();
    Q_UNUSED(stopsWithApplication);
    return service;
}

ScrfdService::ScrfdService(QString modelPath) : modelPath_(std::move(modelPath)) {
    // The environment is made before the service, so it is destroyed after it: the worker's
    // session never outlives it, also at static destruction.
    ortEnv();
}

ScrfdService::~ScrfdService() {
    stop();
}

void ScrfdService::stop() {
    worker_.reset();
    spawning_.reset();
    firstFrame_.reset();
    starting_ = false;
}

void ScrfdService::review(QByteArray frame, int width, int height) {
    FrameMessage message{std::move(frame), width, height};
    if (worker_) {
        worker_->post(std::move(message));
        return;
    }
    if (starting_)
        return;
    firstFrame_ = std::move(message);
    startWorker();
}

void ScrfdService::startWorker() {
    starting_ = true;
    try {
        if (!modelBytes_)
            modelBytes_ = readModelFile(modelPath_);
        // The sink runs on the worker thread and hands each answer to the UI thread.
        spawning_ = std::make_unique<ScrfdWorker>([this](WorkerAnswer answer) { post(answer); });
    } catch (const std::exception& e) {
        starting_ = false;
        firstFrame_.reset();
        post(ReviewError{QString::fromUtf8(e.what())});
    }
}

void ScrfdService::workerStarted() {
    if (!spawning_)
        return;
    bootLog(QStringLiteral("scrfd worker spawned"));
    spawning_->post(ModelMessage{*modelBytes_});
    worker_ = std::move(spawning_);
    starting_ = false;
    worker_->post(std::move(*firstFrame_));
    firstFrame_.reset();
}

// Queued to the thread of replyPort_, the UI thread; callable from any thread.
void ScrfdService::post(WorkerAnswer answer) {
    QMetaObject::invokeMethod(
        &replyPort_, [this, answer = std::move(answer)] { onMessage(answer); },
        Qt::QueuedConnection);
}

void ScrfdService::onMessage(const WorkerAnswer& answer) {
    if (std::holds_alternative<WorkerStarted>(answer)) {
        workerStarted();
    } else if (const auto* result = std::get_if<ReviewResult>(&answer)) {
        // A copy: the callback may replace or clear itself while it runs.
        if (const ReviewCallback callback = onReview)
            callback(result->faces, result->brightness, result->sharpness, result->ms);
    } else if (const auto* error = std::get_if<ReviewError>(&answer)) {
        if (const ReviewErrorCallback callback = onReviewError)
            callback(error->text);
    }
}

}  // namespace quorvel
