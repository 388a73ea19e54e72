/*
 * Prints a file by running an external program and turning its failures into exceptions.
 * printCommand() picks the program and arguments for the platform; printImageFile() starts it,
 * suspends for up to two minutes, and looks at the exit status after ruling out a failed start and
 * a timeout.
 */
#include "platform/print_image.h"

#include <QProcess>
#include <chrono>
#include <stdexcept>

#include "platform/powershell_quote.h"
#include "platform/process_exit.h"

namespace quorvel {

namespace {

[[noreturn]] void fail(const QString& reason) { throw std::runtime_error(reason.toStdString()); }

#ifdef Q_OS_WIN
// The print verb only hands the file on: PowerShell's exit says nothing about the printer.
constexpr bool kSpoolerReportsFailure = false;
const char* const kNotStarted = "无法启动 PowerShell";
#else
constexpr bool kSpoolerReportsFailure = true;
const char* const kNotStarted = "无法启动 lp，请确认已安装 CUPS 打印系统";
#endif

}  // namespace

PrintCommand printCommand(const QString& path, const QString& queue) {
#ifdef Q_OS_WIN
    Q_UNUSED(queue);
    // The path sits inside a single-quoted literal in the script text, so an undoubled apostrophe
    // in it would end the literal early.
    return {QStringLiteral("powershell"),
            {QStringLiteral("-NoProfile"), QStringLiteral("-Command"),
             QStringLiteral("Start-Process -FilePath '") + powerShellQuoted(path) +
                 QStringLiteral("' -Verb Print")}};
#else
    QStringList arguments;
    // Queue "photo" with "/tmp/a.jpg" gives -d photo /tmp/a.jpg; an empty queue leaves out -d.
    if (!queue.isEmpty())
        arguments << QStringLiteral("-d") << queue;
    arguments << path;
    return {QStringLiteral("lp"), arguments};
#endif
}

QCoro::Task<> printImageFile(QString path, QString queue) {
    const PrintCommand command = printCommand(path, queue);
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(command.program, command.arguments);
    // Declared after process so that it is destroyed first, since its wait holds a reference to
    // the process.
    ProcessExit exit(process, std::chrono::minutes(2));
    const ProcessExit::Outcome outcome = co_await exit;
    if (outcome == ProcessExit::Outcome::NotStarted)
        fail(QString::fromUtf8(kNotStarted));
    if (outcome == ProcessExit::Outcome::TimedOut) {
        process.kill();
        // Gives the killed process up to a second to end before the throw destroys the QProcess,
        // blocking this thread meanwhile.
        process.waitForFinished(1000);
        fail(QStringLiteral("打印程序 %1 没有响应").arg(command.program));
    }
    if (!kSpoolerReportsFailure)
        co_return;
    // Tested before exitCode(), which is not valid after a crash.
    if (process.exitStatus() != QProcess::NormalExit)
        fail(QStringLiteral("打印程序 %1 异常退出").arg(command.program));
    if (process.exitCode() != 0) {
        const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        fail(QStringLiteral("打印任务未能提交（lp 退出码 %1）%2")
                 .arg(process.exitCode())
                 .arg(said.isEmpty() ? QString() : QStringLiteral("：") + said));
    }
}

}  // namespace quorvel
