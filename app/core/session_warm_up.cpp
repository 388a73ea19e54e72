/*
 * Runs a list of jobs in order on one thread of its own. A held job waits for release(), and the
 * jobs after it wait too; stop() ends that wait and joins the thread. The flags are guarded by
 * m_mutex, and m_wake announces their changes.
 */
#include "core/session_warm_up.h"

#include <QElapsedTimer>
#include <exception>

#include "core/boot_log.h"

namespace quorvel {

SessionWarmUp::SessionWarmUp(std::vector<Job> jobs) : m_jobs(std::move(jobs)) {}

SessionWarmUp::~SessionWarmUp() { stop(); }

void SessionWarmUp::start() {
    const std::lock_guard lock(m_mutex);
    // Assigning over a joinable std::thread would terminate the program. After stop() no new
    // thread is started.
    if (m_thread.joinable() || m_stopping)
        return;
    m_thread = std::thread([this] { run(); });
}

void SessionWarmUp::release() {
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
    }
    m_wake.notify_all();
}

void SessionWarmUp::stop() {
    std::thread thread;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
        // Taken out under the lock but joined outside it, because run() needs the mutex to end. A
        // second stop() finds nothing to join.
        thread.swap(m_thread);
    }
    m_wake.notify_all();
    if (thread.joinable())
        thread.join();
}

bool SessionWarmUp::finished() const {
    const std::lock_guard lock(m_mutex);
    return m_finished || m_stopping;
}

void SessionWarmUp::run() {
    for (const Job& job : m_jobs) {
        {
            std::unique_lock lock(m_mutex);
            // The flags are checked before waiting, so a release() that came earlier is not lost.
            if (job.held)
                m_wake.wait(lock, [this] { return m_released || m_stopping; });
            if (m_stopping)
                break;
        }
        QElapsedTimer clock;
        clock.start();
        // An exception leaving the thread would end the program, so a failed job is only logged
        // and the next one runs.
        try {
            job.run();
            bootLog(QStringLiteral("warm-up %1: %2 ms").arg(job.name).arg(clock.elapsed()));
        } catch (const std::exception& e) {
            bootLog(QStringLiteral("warm-up %1 failed: %2").arg(job.name, QString::fromUtf8(e.what())));
        } catch (...) {
            bootLog(QStringLiteral("warm-up %1 failed").arg(job.name));
        }
    }
    const std::lock_guard lock(m_mutex);
    m_finished = true;
}

}  // namespace quorvel
