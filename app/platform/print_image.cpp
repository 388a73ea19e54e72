/*
 * Prints an image file by running an external program and turning each way it can fail into an
 * exception. printCommand() builds the platform's command line; printImageFile() starts it and
 * suspends until it ends, fails to start or runs out of time. The outcome is checked in that
 * order, since exit status and stderr mean something only once the process has really finished.
 */
#include "platform/print_image.h"

#include <QProcess>
#include <chrono>
#include <stdexcept>

#include "platform/powershell_quote.h"
#include "platform/process_exit.h"

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace quorvel {

namespace {

[[noreturn]] void fail(const QString& reason) { throw std::runtime_error(reason.toStdString()); }

#ifdef Q_OS_WIN
const char* const kNotStarted = "无法启动 PowerShell";
const char* const kSpooler = "PowerShell";

// PowerShell from the system folder, never one that the search path finds first.
QString systemPowerShell() {
    // GetSystemDirectoryW returns 0 on failure and the size it needs when the buffer is too small,
    // so both cases take the fixed path.
    wchar_t folder[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    const QString system = length && length < MAX_PATH ? QString::fromWCharArray(folder, int(length))
                                                        : QStringLiteral("C:\\Windows\\System32");
    return system + QStringLiteral("\\WindowsPowerShell\\v1.0\\powershell.exe");
}
#else
const char* const kNotStarted = "无法启动 lp，请确认已安装 CUPS 打印系统";
const char* const kSpooler = "lp";
#endif

}  // namespace

PrintCommand printCommand(const QString& path, const QString& queue) {
#ifdef Q_OS_WIN
    Q_UNUSED(queue);
    // The file is named literally ("[" in a folder name is no wildcard) and handed to the
    // shell's print verb; a failure (no such file, no program that prints JPEG files) ends
    // PowerShell with exit code 1 and its reason on stderr, in UTF-8.
    return {systemPowerShell(),
            {QStringLiteral("-NoProfile"), QStringLiteral("-NonInteractive"), QStringLiteral("-Command"),
             QStringLiteral("[Console]::OutputEncoding = [Text.Encoding]::UTF8; $ErrorActionPreference = 'Stop'; "
                            "try { $file = Get-Item -LiteralPath '") +
                 powerShellQuoted(path) +
                 QStringLiteral("'; $start = New-Object System.Diagnostics.ProcessStartInfo $file.FullName; "
                                "$start.Verb = 'Print'; $start.UseShellExecute = $true; "
                                "[void][System.Diagnostics.Process]::Start($start) } "
                                "catch { [Console]::Error.WriteLine($_.Exception.Message); exit 1 }")}};
#else
    QStringList arguments;
    // With the queue "office" and the file "/tmp/a.jpg" the arguments become "-d office
    // /tmp/a.jpg"; an empty queue leaves only the file.
    if (!queue.isEmpty())
        arguments << QStringLiteral("-d") << queue;
    arguments << path;
    return {QStringLiteral("lp"), arguments};
#endif
}

// The parameters are taken by value so that they live in the coroutine's frame; references could
// dangle once the caller moves on during the wait.
QCoro::Task<> printImageFile(QString path, QString queue) {
    const PrintCommand command = printCommand(path, queue);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(command.program, command.arguments);
    // Declared after the process and therefore destroyed before it, as ProcessExit must not
    // outlive its QProcess.
    ProcessExit exit(process, std::chrono::minutes(2));
    const ProcessExit::Outcome outcome = co_await exit;
    if (outcome == ProcessExit::Outcome::NotStarted)
        fail(QString::fromUtf8(kNotStarted));
    if (outcome == ProcessExit::Outcome::TimedOut) {
        // kill() does not wait for the end, so up to one second is allowed for it before the
        // exception destroys the QProcess.
        process.kill();
        process.waitForFinished(1000);
        fail(QStringLiteral("打印程序 %1 没有响应").arg(command.program));
    }
    // The exit code is valid only after a normal exit, so a crash is ruled out first.
    if (process.exitStatus() != QProcess::NormalExit)
        fail(QStringLiteral("打印程序 %1 异常退出").arg(QString::fromUtf8(kSpooler)));
    if (process.exitCode() != 0) {
#ifdef Q_OS_WIN
        const QString said = QString::fromUtf8(process.readAllStandardError()).trimmed();
#else
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
#endif
        // Exit code 1 with "no such file" on stderr ends the message in "退出码 1）：no such file";
        // with nothing on stderr the colon is dropped too.
        fail(QStringLiteral("打印任务未能提交（%1 退出码 %2）%3")
                 .arg(QString::fromUtf8(kSpooler))
                 .arg(process.exitCode())
                 .arg(said.isEmpty() ? QString() : QStringLiteral("：") + said));
    }
}

}  // namespace quorvel
