#pragma once
// Work done ahead of need on a thread of its own: loading the ONNX Runtime sessions that the
// first capture and the first roster page would otherwise wait for (150–300 ms for matting).
//
// The jobs run one after another, in their order, once start() is called; start() returns at
// once and never waits for them. A held job waits, once the jobs before it have run, until
// release() lets it go: loading that must not compete with the work the earlier jobs were
// loaded for. A job that throws is passed over: the step that needs its session loads it
// itself, as it always does when none is there. stop() (and the destructor) lets the job in
// hand finish, skips the ones not begun (a held job that is waiting too) and joins the thread.
// Each job's time goes to the boot log.
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvel {

class SessionWarmUp {
public:
    struct Job {
        QString name;  // for the boot log
        std::function<void()> run;
        bool held = false;  // runs only after release()
    };

    explicit SessionWarmUp(std::vector<Job> jobs);
    ~SessionWarmUp();
    SessionWarmUp(const SessionWarmUp&) = delete;
    SessionWarmUp& operator=(const SessionWarmUp&) = delete;

    // Starts the jobs on the warm-up thread; later calls do nothing. Any thread.
    void start();
    // Lets the held jobs run once their turn comes. Any thread, also before start().
    void release();
    // Skips the jobs not begun, waits for the one in hand, joins the thread. Any thread but
    // the warm-up's own.
    void stop();
    // Every job has run (or thrown), or the warm-up was stopped.
    bool finished() const;

private:
    void run();

    std::vector<Job> m_jobs;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;  // release() or stop()
    bool m_released = false;
    bool m_stopping = false;
    bool m_finished = false;
    std::thread m_thread;
};

}  // namespace quorvel
