#pragma once
// Running a CPU-heavy step on the thread pool and awaiting it on the UI thread, with its
// exception carried back as an exception (QtConcurrent itself keeps only QException types).
#include <QFuture>
#include <QString>
#include <QtConcurrent>
#include <optional>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace quorvel {

template <typename T>
struct OffThreadOutcome {
    std::optional<T> value;
    QString error;
};

// `work` runs on a thread of `pool` (the global pool by default); what it throws comes back as
// std::runtime_error with the same text. The caller must not touch what `work` uses until the
// task completes.
template <typename Work>
auto runOffThread(Work work, QThreadPool* pool = QThreadPool::globalInstance())
    -> QCoro::Task<std::invoke_result_t<Work>> {
    using T = std::invoke_result_t<Work>;
    QFuture<OffThreadOutcome<T>> future = QtConcurrent::run(pool, [work = std::move(work)]() {
        OffThreadOutcome<T> outcome;
        try {
            outcome.value.emplace(work());
        } catch (const std::exception& e) {
            outcome.error = QString::fromUtf8(e.what());
        } catch (...) {
            outcome.error = QStringLiteral("未知错误");
        }
        return outcome;
    });
    OffThreadOutcome<T> outcome = co_await future;
    if (!outcome.value)
        throw std::runtime_error(outcome.error.toStdString());
    co_return std::move(*outcome.value);
}

}  // namespace quorvel
