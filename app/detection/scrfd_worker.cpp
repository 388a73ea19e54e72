#include "detection/scrfd_worker.h"

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

#include "inference/face_detector.h"
#include "imaging/frame_measures.h"

namespace quorvel {

namespace {

// Whole milliseconds since it was made.
struct Stopwatch {
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    int ms() const {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                         started)
                       .count());
    }
};

// The worker's own state: the session, absent until a model message succeeds. Answers go to
// the sink as they are ready.
class FrameAnalyser {
public:
    explicit FrameAnalyser(const ScrfdWorker::AnswerSink& answer) : m_answer(answer) {}

    // A new session replaces the old one; success sends no answer.
    void handle(const ModelMessage& message) {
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
        } catch (const std::exception& e) {
            m_answer(ReviewError{QStringLiteral("模型初始化失败：") + QString::fromUtf8(e.what())});
        }
    }

    // The faces go out before the landmark models run: guidance and the face on the overlay do
    // not wait for the checks.
    void handle(const FrameMessage& message) {
        if (!m_detector) {
            m_answer(ReviewError{QStringLiteral("模型未就绪")});
            return;
        }
        guarded([&] {
            const cv::Mat frame = frameOf(message);
            ReviewResult result = review(frame);
            const bool checks = result.checksFollow;
            const std::vector<DetectedFace> faces = checks ? result.faces : std::vector<DetectedFace>();
            m_answer(std::move(result));
            if (checks)
                guarded([&] { m_answer(check(frame, faces)); });
        });
    }

private:
    static cv::Mat frameOf(const FrameMessage& message) {
        if (message.width <= 0 || message.height <= 0 ||
            message.bytes.size() != qsizetype(message.width) * message.height * 3)
            throw std::invalid_argument("帧数据与尺寸不符");
        // The message's bytes are the worker's own and outlive the matrix; it is only read.
        return cv::Mat(message.height, message.width, CV_8UC3, const_cast<char*>(message.bytes.constData()));
    }

    // Runs `work`; what it throws becomes an error answer.
    template <typename Work>
    void guarded(const Work& work) {
        try {
            work();
        } catch (const std::exception& e) {
            m_answer(ReviewError{QString::fromUtf8(e.what())});
        } catch (...) {
            m_answer(ReviewError{QStringLiteral("未知错误")});
        }
    }

    ReviewResult review(const cv::Mat& frame) {
        const Stopwatch watch;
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
        result.checksFollow = m_analyser && takesLiveChecks(result.faces);
        result.ms = watch.ms();
        return result;
    }

    ChecksResult check(const cv::Mat& frame, const std::vector<DetectedFace>& faces) {
        const Stopwatch watch;
        ChecksResult result{liveChecks(*m_analyser, frame, faces), 0};
        result.ms = watch.ms();
        return result;
    }

    const ScrfdWorker::AnswerSink& m_answer;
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
    FrameAnalyser analyser(m_answer);
    for (;;) {
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_stopping)
            return;
        const WorkerMessage message = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        std::visit([&analyser](const auto& m) { analyser.handle(m); }, message);
    }
}

}  // namespace quorvel
