// quorvel_stuck_closing LIMIT_MS stuck|prompt — closes as the station does, with the exit
// deadline armed at LIMIT_MS: "stuck" then waits for a thread that never ends (as a hung
// camera driver would keep the camera's thread), "prompt" ends at once. For the exit deadline's
// test, which reads what the boot log says.
#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/exit_deadline.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    bool ok = args.size() == 2 && (args[1] == "stuck" || args[1] == "prompt");
    const int limit = ok ? args[0].toInt(&ok) : 0;
    if (!ok || limit <= 0) {
        std::fprintf(stderr, "usage: quorvel_stuck_closing LIMIT_MS stuck|prompt\n");
        return 2;
    }
    quorvel::armExitDeadline(std::chrono::milliseconds(limit));
    if (args[1] == "prompt")
        return 0;
    quorvel::setClosingStep("a thread that never ends");
    std::thread never([] {
        std::mutex mutex;
        std::condition_variable wake;
        std::unique_lock lock(mutex);
        wake.wait(lock, [] { return false; });
    });
    never.join();
    return 3;  // never reached: the deadline ends the process
}
