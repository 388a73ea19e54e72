#pragma once
// Starting a downloaded installer. The station ends itself shortly after the start, so the
// installer runs detached: it is nobody's child process and outlives the station.
#include <QString>
#include <QStringList>

namespace quorvel {

// The installer's file name for a version text that is already safe in a file name:
// "Quorvel-<version>.exe" on Windows, "Quorvel-<version>" elsewhere.
QString installerFileName(const QString& safeVersion);

// Starts the file as a program of its own with these arguments, without a shell, and returns
// once it has started; nothing waits for it. Outside Windows the file is made executable
// first. Throws std::runtime_error whose text says why the start failed. UI thread.
void startInstaller(const QString& path, const QStringList& arguments);

}  // namespace quorvel
