/*
 * Measures frames and detects faces in them on a thread of its own. post() puts messages in a
 * queue guarded by mutex_; run() takes them out in order, has a FrameAnalyser handle them and
 * passes any answer to the sink, on the worker thread. A model message has to come before the
 * frames, which are otherwise answered with an error.
 */
#include "services/scrfd_worker.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include "inference/face_detector.h"
#include "services/frame_measures.h"

namespace quorvel {

namespace {

// The worker's own state: the session, absent until a model message succeeds.
class FrameAnalyser {
public:
    // A new session replaces the old one; success sends no answer.
    std::optional<WorkerAnswer> handle(const ModelMessage& message) {
        // The old session goes first, so after a failed load later frames get the not-ready error
        // instead of results from the previous model.
        detector_.reset();
        try {
            detector_ = std::make_unique<FaceDetector>(message.modelBytes);
            return std::nullopt;
        } catch (const std::exception& e) {
            return ReviewError{QStringLiteral("模型初始化失败：") + QString::fromUtf8(e.what())};
        }
    }

    std::optional<WorkerAnswer> handle(const FrameMessage& message) {
        if (!detector_)
            return ReviewError{QStringLiteral("模型未就绪")};
        // An exception leaving the thread's function would end the process, so failures become
        // answers.
        try {
            return analyse(message);
        } catch (const std::exception& e) {
            return ReviewError{QString::fromUtf8(e.what())};
        } catch (...) {
            return ReviewError{QStringLiteral("未知错误")};
        }
    }

private:
    ReviewResult analyse(const FrameMessage& message) {
        const auto started = std::chrono::steady_clock::now();
        // The matrix cannot check the buffer's length and would read past a short one. A 640 x 480
        // frame needs 640 * 480 * 3 = 921600 bytes, multiplied as qsizetype because int could
        // overflow.
        if (message.width <= 0 || message.height <= 0 ||
            message.bytes.size() != qsizetype(message.width) * message.height * 3)
            throw std::invalid_argument("帧数据与尺寸不符");
        // The message's bytes are the worker's own and outlive the matrix; it is only read.
        const cv::Mat frame(message.height, message.width, CV_8UC3,
                            const_cast<char*>(message.bytes.constData()));
        const FrameMeasures measures = measureFrame(frame);
        ReviewResult result;
        result.faces = detector_->detect(frame);
        result.brightness = measures.brightness;
        result.sharpness = measures.sharpness;
        result.ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count());
        return result;
    }

    std::unique_ptr<FaceDetector> detector_;
};

}  // namespace

ScrfdWorker::ScrfdWorker(AnswerSink answer)
    : answer_(std::move(answer)), thread_([this] { run(); }) {}

// Drops waiting messages but lets the one in hand finish; its answer still reaches the sink, which
// must stay usable until join() returns.
ScrfdWorker::~ScrfdWorker() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_one();
    thread_.join();
}

void ScrfdWorker::post(WorkerMessage message) {
    {
        const std::lock_guard lock(mutex_);
        queue_.push_back(std::move(message));
    }
    wake_.notify_one();
}

void ScrfdWorker::run() {
    answer_(WorkerStarted{});
    FrameAnalyser analyser;
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            return;
        const WorkerMessage message = std::move(queue_.front());
        queue_.pop_front();
        // Detection runs unlocked, so post() does not wait for it.
        lock.unlock();
        std::optional<WorkerAnswer> answer =
            std::visit([&analyser](const auto& m) { return analyser.handle(m); }, message);
        if (answer)
            answer_(std::move(*answer));
    }
}

}  // namespace quorvel
