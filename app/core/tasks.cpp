#include "core/tasks.h"

namespace quorvel {

namespace {
QCoro::Task<> logFailure(QCoro::Task<> task, QString what) {
    try {
        co_await task;
    } catch (const std::exception& e) {
        bootLog(what + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        bootLog(what + QStringLiteral(" failed"));
    }
}
}  // namespace

void startDetached(QCoro::Task<> task, QString what) {
    // The wrapper runs until the task is over; dropping the wrapper's own handle here leaves
    // it running (QCoro tasks are started eagerly and outlive their handle).
    logFailure(std::move(task), std::move(what));
}

}  // namespace quorvel
