/*
 * Builds one single-thread pool on first use and never deletes it, so no destructor waits for its
 * jobs at exit.
 */
#include "core/background_pool.h"

namespace quorvel {

QThreadPool& backgroundPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        p->setThreadPriority(QThread::IdlePriority);
        return p;
    }();
    return *pool;
}

}  // namespace quorvel
