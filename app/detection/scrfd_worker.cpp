#include "detection/scrfd_worker.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include "inference/face_detector.h"
#include "imaging/frame_measures.h"

namespace quorvel {

namespace {

// The worker's own state: the session, absent until a model message succeeds.
class FrameAnalyser {
public:
    // A new session replaces the old one; success sends no answer.
    std::optional<WorkerAnswer> handle(const ModelMessage& message) {
        m_detector.reset();
        m_analyser.reset();
        try {
            // The lone detector on its steady 200 ms pace: the one session whose threads spin.
            m_detector = std::make_unique<FaceDetector>(message.modelBytes, OrtThreading::OwnSpinning);
            // The landmark models on the worker's own thread alone: right after the detector its
            // spinning pool still holds the cores, and a second pool beside it made each answer
            // 40 ms later instead of 17 (bench_compliance, 2 cores).
            if (!message.meshBytes.isEmpty() && !message.irisBytes.isEmpty())
                m_analyser = std::make_unique<FaceAnalyser>(message.meshBytes, message.irisBytes,
                                                            OrtThreading::CallerOnly);
            return std::nullopt;
        } catch (const std::exception& e) {
            return ReviewError{QStringLiteral("模型初始化失败：") + QString::fromUtf8(e.what())};
        }
    }

    std::optional<WorkerAnswer> handle(const FrameMessage& message) {
        if (!m_detector)
            return ReviewError{QStringLiteral("模型未就绪")};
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
        if (message.width <= 0 || message.height <= 0 ||
            message.bytes.size() != qsizetype(message.width) * message.height * 3)
            throw std::invalid_argument("帧数据与尺寸不符");
        // The message's bytes are the worker's own and outlive the matrix; it is only read.
        const cv::Mat frame(message.height, message.width, CV_8UC3,
                            const_cast<char*>(message.bytes.constData()));
        const FrameMeasures measures = measureFrame(frame);
        ReviewResult result;
        result.faces = m_detector->detect(frame);
        result.brightness = measures.brightness;
        // The blur rule judges the face, not whatever else is in the picture.
        std::optional<double> face;
        if (!result.faces.empty()) {
            const DetectedFace& f = result.faces.front();
            face = faceSharpness(frame, f.x, f.y, f.w, f.h);
        }
        result.sharpness = face.value_or(measures.sharpness);
        // The landmark models only for a frame with one good face: the framing rules already
        // speak for an empty seat or a crowd.
        if (m_analyser)
            result.checks = liveChecks(*m_analyser, frame, result.faces);
        result.ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - started)
                            .count());
        return result;
    }

    std::unique_ptr<FaceDetector> m_detector;
    std::unique_ptr<FaceAnalyser> m_analyser;
};

}  // namespace

ScrfdWorker::ScrfdWorker(AnswerSink answer)
    : m_answer(std::move(answer)), m_thread([this] { run(); }) {}

ScrfdWorker::~ScrfdWorker() {
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_queue.clear();
    }
    m_wake.notify_one();
    m_thread.join();
}

void ScrfdWorker::post(WorkerMessage message) {
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(message));
    }
    m_wake.notify_one();
}

void ScrfdWorker::run() {
    m_answer(WorkerStarted{});
    FrameAnalyser analyser;
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        const WorkerMessage message = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        std::optional<WorkerAnswer> answer =
            std::visit([&analyser](const auto& m) { return analyser.handle(m); }, message);
        if (answer)
            m_answer(std::move(*answer));
    }
}

}  // namespace quorvel
