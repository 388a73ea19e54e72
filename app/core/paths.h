#pragma once
// Where the station keeps its files on this platform. All functions are cheap and thread-safe.
#include <QString>

namespace quorvel {

// Names the running program as the station, so that QStandardPaths (appSupportDir()) finds
// the station's own roster and settings: the station itself and the command-line tools that
// read its files call it before anything else.
void nameApplication();

// The system temporary folder (QDir::tempPath(), so TMPDIR moves it).
QString tempFolder();

// The per-user application-support directory, created when missing.
QString appSupportDir();

// The photo folder: <USERPROFILE or HOME>/Pictures/Quorvel, with '/' separators. On Windows
// %USERPROFILE%\Pictures\Quorvel with the native separators, an unset value giving "".
QString photoRoot();

// The asset folder beside the running executable (data/assets/), and a path inside it.
QString assetDir();
QString assetPath(const QString& relative);

}  // namespace quorvel
