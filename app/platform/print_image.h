#pragma once
// Handing an image file to the printer. UI thread; the wait for the print program yields to
// other work.
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

namespace quorvel {

// On Windows: the system's PowerShell hands the file to the shell's print verb, so the print
// action for JPEG files takes over; its exit code says whether that action could be started
// (not whether the printer printed). Elsewhere: CUPS' `lp` with the file (and `-d queue` when
// a queue is given, otherwise CUPS' default destination). Both are started without a shell.
// Throws std::runtime_error with the operator-facing reason when the program cannot be started
// or when it failed (its exit code and what it wrote to stderr).
QCoro::Task<> printImageFile(QString path, QString queue = {});

// The program and arguments that print `path` on this platform.
struct PrintCommand {
    QString program;
    QStringList arguments;
};
PrintCommand printCommand(const QString& path, const QString& queue = {});

}  // namespace quorvel
