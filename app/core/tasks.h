#pragma once
// Two helpers for coroutines on the UI thread.
//
// Awaiting with QCoro 0.8 under GCC 12: a lambda temporary inside a co_await expression is
// destroyed twice. Every task and future is therefore named as a local before it is awaited
// (`QCoro::Task<T> work = f(); T value = co_await work;`), never `co_await f([..] {..})`.
#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>
#include <exception>

#include "core/boot_log.h"

namespace quorvel {

// Starts a task that nobody awaits. What it throws is written to the boot log with `what`,
// never lost and never let out into the event loop.
void startDetached(QCoro::Task<> task, QString what);

// Taken before a co_await by an object that has a dispose step: afterwards, alive() says
// whether the object still exists and has not been disposed, the only condition under which
// the coroutine may touch it again.
template <typename Owner>
class AliveGuard {
public:
    explicit AliveGuard(Owner* owner) : m_owner(owner) {}
    bool alive() const { return m_owner && !m_owner->disposed(); }

private:
    QPointer<Owner> m_owner;
};

}  // namespace quorvel
