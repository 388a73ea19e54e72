/*
 * Names the installer file and launches it detached, turning a failed step into an exception that
 * carries Qt's error text.
 */
#include "platform/installer.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace quorvel {

QString installerFileName(const QString& safeVersion) {
#ifdef Q_OS_WIN
    return QStringLiteral("Quorvel-") + safeVersion + QStringLiteral(".exe");
#else
    return QStringLiteral("Quorvel-") + safeVersion;
#endif
}

void startInstaller(const QString& path, const QStringList& arguments) {
    const auto fail = [](const QString& reason) {
        throw std::runtime_error((QStringLiteral("无法启动安装程序：") + reason).toStdString());
    };
#ifndef Q_OS_WIN
    // Adds the owner's bits to the permissions already there; without the execute bit the system
    // refuses to start the file.
    QFile file(path);
    if (!file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ReadOwner))
        fail(file.errorString());
#endif
    QProcess installer;
    installer.setProgram(path);
    installer.setArguments(arguments);
    // The installer reads end-of-file at once instead of sharing the station's input.
    installer.setStandardInputFile(QProcess::nullDevice());
    if (!installer.startDetached())
        fail(installer.errorString());
}

}  // namespace quorvel
