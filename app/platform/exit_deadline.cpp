#include "platform/exit_deadline.h"

#include <QString>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "core/boot_log.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace quorvel {

namespace {

std::atomic<const char*> closingStep{"closing"};
std::atomic<bool> armed{false};

[[noreturn]] void endProcessNow() {
#ifdef Q_OS_WIN
    // ExitProcess would run the libraries' teardown, which may be what is stuck.
    TerminateProcess(GetCurrentProcess(), 0);
#endif
    std::_Exit(0);
}

}  // namespace

void armExitDeadline(std::chrono::milliseconds limit) {
    if (armed.exchange(true))
        return;
    bootLog(QStringLiteral("closing"));
    std::thread([limit] {
        std::this_thread::sleep_for(limit);
        // The UI thread is stuck in the step named: the boot log is written from here.
        bootLog(QStringLiteral("closing took over %1 ms, still running: %2; process ended")
                    .arg(limit.count())
                    .arg(QString::fromUtf8(closingStep.load())));
        endProcessNow();
    }).detach();
}

void setClosingStep(const char* step) {
    closingStep.store(step);
    bootLog(QStringLiteral("closing: ") + QString::fromUtf8(step));
}

}  // namespace quorvel
