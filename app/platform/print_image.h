#pragma once
// Handing an image file to the printer. UI thread; the wait for the print program yields to
// other work.
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace quorvel {

// On Windows: PowerShell's Start-Process with the print verb, so the shell's print action for
// JPEG files takes over; PowerShell's exit code and output say nothing about the printer and
// are ignored. Elsewhere: CUPS' `lp` with the file (and `-d queue` when a queue is given,
// otherwise CUPS' default destination). Both are started without a shell. Throws
// std::runtime_error with the operator-facing reason when the program cannot be started or,
// for lp, when it did not queue the job (its exit code and what it wrote to stderr).
QCoro::Task<> printImageFile(QString path, QString queue = {});

// The program and arguments that print `path` on this platform.
struct PrintCommand {
    QString program;
    QStringList arguments;
};
PrintCommand printCommand(const QString& path, const QString& queue = {});

}  // namespace quorvel
