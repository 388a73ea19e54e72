#pragma once
// Waiting for a started QProcess to end inside a coroutine, without blocking its thread:
//   process.start(program, arguments);
//   ProcessExit exit(process, std::chrono::minutes(2));
//   switch (co_await exit) { ... }
// The awaiting coroutine resumes once: when the process has finished, when it failed to start,
// or when the time is up (the process then still runs; the caller decides whether to kill it).
// Resumption is posted to the thread the awaiter was made on, never made from inside the
// process's own signal, so the coroutine may destroy the QProcess when it resumes.
//
// Made and awaited on the process's thread; it must not outlive the process; one co_await per
// wait. Copies share one wait: GCC 12 copies an awaiter that is awaited by name.
#include <QProcess>
#include <chrono>
#include <coroutine>
#include <memory>

namespace quorvel {

class ProcessExit {
public:
    enum class Outcome { Finished, NotStarted, TimedOut };

    ProcessExit(QProcess& process, std::chrono::milliseconds timeout);

    bool await_ready() const;
    void await_suspend(std::coroutine_handle<> awaiting) const;
    Outcome await_resume() const;

private:
    struct Wait;
    std::shared_ptr<Wait> m_wait;
};

}  // namespace quorvel
