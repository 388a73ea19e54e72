/*
 * Implements the awaiter as a thin handle on a shared Wait. A process that is already over is
 * settled without suspending; otherwise the coroutine handle is stored and the process's signals
 * and a timer are connected. Whichever comes first goes through Wait::end(), which records the
 * outcome and posts the resumption.
 */
#include "platform/process_exit.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <utility>

namespace quorvel {

struct ProcessExit::Wait {
    Wait(QProcess& p, std::chrono::milliseconds t) : process(p), timeout(t) {
        timer.setSingleShot(true);
    }

    void end(Outcome how) {
        // The handle doubles as the mark of an open wait: std::exchange empties it below, so a
        // later signal cannot change the outcome or resume the coroutine twice.
        if (!awaiting)
            return;
        outcome = how;
        timer.stop();
        // Drops the connections made to context and leaves other listeners of the process alone.
        QObject::disconnect(&process, nullptr, &context, nullptr);
        QObject::disconnect(&timer, nullptr, &context, nullptr);
        QMetaObject::invokeMethod(
            &context, [resume = std::exchange(awaiting, {})] { resume.resume(); },
            Qt::QueuedConnection);
    }

    QProcess& process;
    std::chrono::milliseconds timeout;
    QObject context;  // receiver of the connections and the posted resumption: they end with it
    QTimer timer;
    std::coroutine_handle<> awaiting;
    Outcome outcome = Outcome::Finished;
};

ProcessExit::ProcessExit(QProcess& process, std::chrono::milliseconds timeout)
    : m_wait(std::make_shared<Wait>(process, timeout)) {}

bool ProcessExit::await_ready() const {
    if (m_wait->process.state() != QProcess::NotRunning)
        return false;
    // Already over: it ended, or start() failed before the await.
    m_wait->outcome = m_wait->process.error() == QProcess::FailedToStart ? Outcome::NotStarted
                                                                         : Outcome::Finished;
    return true;
}

void ProcessExit::await_suspend(std::coroutine_handle<> awaiting) const {
    Wait* wait = m_wait.get();
    wait->awaiting = awaiting;
    // The lambdas hold a raw pointer because a shared_ptr stored in the Wait's own connections
    // would keep it alive through itself.
    QObject::connect(&wait->process, &QProcess::finished, &wait->context,
                     [wait] { wait->end(Outcome::Finished); });
    // A crash also emits finished(), so the one error that must end the wait here is
    // FailedToStart, after which finished() does not come.
    QObject::connect(&wait->process, &QProcess::errorOccurred, &wait->context,
                     [wait](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             wait->end(Outcome::NotStarted);
                     });
    QObject::connect(&wait->timer, &QTimer::timeout, &wait->context,
                     [wait] { wait->end(Outcome::TimedOut); });
    wait->timer.start(wait->timeout);
}

ProcessExit::Outcome ProcessExit::await_resume() const {
    return m_wait->outcome;
}

}  // namespace quorvel
