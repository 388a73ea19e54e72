#pragma once
// The detection worker: a thread of its own that holds the detector session and analyses
// frames. It shares no state with the rest of the application: messages to it are copied
// value types in its queue, handled strictly in arrival order, one at a time; its answers
// go to a sink its owner provides, called on the worker thread (ScrfdService posts them on
// to the UI thread). No exception leaves the worker: failures become error answers.
#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "compliance/face_checks.h"
#include "models/detected_face.h"

namespace quorvel {

// To the worker: build the sessions from these model bytes (replacing any earlier ones): the
// detector, and the landmark models of the live face checks (none without their bytes).
struct ModelMessage {
    QByteArray modelBytes;
    QByteArray meshBytes;
    QByteArray irisBytes;
};

// To the worker: analyse one frame, 8-bit B,G,R interleaved, rows top to bottom without
// padding, exactly width × height × 3 bytes. Answered by a ReviewResult (then a ChecksResult or
// error when it says checks follow) or by a ReviewError.
struct FrameMessage {
    QByteArray bytes;
    int width = 0;
    int height = 0;
};

using WorkerMessage = std::variant<ModelMessage, FrameMessage>;

// From the worker, once, before anything else: it is running and takes messages.
struct WorkerStarted {};

// From the worker: the faces of a frame (best first), its brightness, the sharpness of the best
// face's region (of the whole frame when there is no face) and the time the worker spent on it
// in whole milliseconds. Sent as soon as the detector has spoken; `checksFollow` when the frame
// shows exactly one good face, whose checks come in the next answer.
struct ReviewResult {
    std::vector<DetectedFace> faces;
    double brightness = 0;
    double sharpness = 0;
    int ms = 0;
    bool checksFollow = false;
};

// From the worker, right after a ReviewResult with checksFollow: that face's checks, and the
// time the landmark models and checks took in whole milliseconds. A failure of the checks is a
// ReviewError in its place.
struct ChecksResult {
    LiveChecks checks;
    int ms = 0;
};

// From the worker: the operator-facing text of a failure.
struct ReviewError {
    QString text;
};

using WorkerAnswer = std::variant<WorkerStarted, ReviewResult, ChecksResult, ReviewError>;

class ScrfdWorker {
public:
    using AnswerSink = std::function<void(WorkerAnswer)>;

    // Starts the worker thread, which first answers WorkerStarted. Throws std::system_error
    // when no thread can be started.
    explicit ScrfdWorker(AnswerSink answer);

    // Drops the messages not yet taken, lets the one in hand finish (its answer still goes
    // to the sink) and joins the thread; the session goes with it.
    ~ScrfdWorker();

    ScrfdWorker(const ScrfdWorker&) = delete;
    ScrfdWorker& operator=(const ScrfdWorker&) = delete;

    // Queues a message; any thread, never blocks on the work.
    void post(WorkerMessage message);

private:
    void run();

    AnswerSink m_answer;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<WorkerMessage> m_queue;
    bool m_stopping = false;
    std::thread m_thread;  // last: starts once everything above exists
};

}  // namespace quorvel
