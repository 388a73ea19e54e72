#pragma once
// Face detection for the capture screen. ScrfdService starts and owns the detection worker
// (detection/scrfd_worker.h), hands it frames and delivers its answers.
//
// Threading: every member is used on the UI thread, the thread the service was created on;
// the callbacks are called there too, from its event loop and never from inside review().
// The worker shares nothing with it: each frame and each answer is copied.
//
// Order: the model message goes to the worker before the first frame, and the worker
// handles its messages in order, so the first frame meets a session (or its failure).
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/detected_face.h"
#include "detection/scrfd_worker.h"

namespace quorvel {

class ScrfdService {
public:
    using ReviewCallback = std::function<void(const std::vector<DetectedFace>& faces, double brightness,
                                              double sharpness, int ms, bool checksFollow)>;
    using ChecksCallback = std::function<void(const LiveChecks& checks, int ms)>;
    using ReviewErrorCallback = std::function<void(const QString& text)>;

    // A service over the detector model file at `modelPath` (tests use their own) and, when
    // given, the landmark models of the live face checks.
    explicit ScrfdService(QString modelPath, QString meshPath = {}, QString irisPath = {});
    // Stops the worker: frames it has not taken are dropped, answers still in the event
    // queue are discarded.
    ~ScrfdService();

    ScrfdService(const ScrfdService&) = delete;
    ScrfdService& operator=(const ScrfdService&) = delete;

    // Receives each successful answer: faces best first, mean grey level 0–255, variance of
    // the Laplacian at half size, the worker's time in whole milliseconds, and whether the face
    // checks of this frame (one good face) come next. Answers arriving while it is empty are
    // dropped.
    ReviewCallback onReview;
    // Receives the face checks that follow such an answer (compliance/face_checks.h:
    // liveChecks) and their time in whole milliseconds; dropped while it is empty.
    ChecksCallback onChecks;
    // Receives the text of each failure (of a frame, of the model, of starting the worker).
    ReviewErrorCallback onReviewError;

    // Hands a frame to the worker (8-bit B,G,R, packed rows, width × height × 3 bytes),
    // starting the worker first when it is not running. A call made while the worker is
    // starting is ignored: no message, no callback. A model file that cannot be read, or a
    // worker that cannot be started, is reported through onReviewError and tried again on
    // the next call (only the bytes of a successful read are kept). The caller hands over at
    // most one frame at a time; the service keeps no queue.
    void review(QByteArray frame, int width, int height);

private:
    // The end of the service (there is no stop while the process runs): frames the worker
    // has not taken are dropped, the one in hand finishes, the thread is joined.
    void stop();
    void startWorker();
    void workerStarted();
    void onMessage(const WorkerAnswer& answer);
    void post(WorkerAnswer answer);

    QString m_modelPath;
    QString m_meshPath;
    QString m_irisPath;
    std::optional<ModelMessage> m_models;  // the bytes of a successful read
    bool m_starting = false;
    QObject m_replyPort;                       // the worker's answers are queued to it
    std::unique_ptr<ScrfdWorker> m_spawning;   // started, WorkerStarted not yet received
    std::optional<FrameMessage> m_firstFrame;  // the frame that started it
    std::unique_ptr<ScrfdWorker> m_worker;     // running: frames go here
};

}  // namespace quorvel
