#pragma once
// Showing a folder in the system's file manager. UI thread.
#include <QString>

namespace quorvel {

// On Windows "explorer.exe" with the folder as its only argument, started detached; elsewhere
// the desktop's handler for the folder's file URL. A convenience: false when nothing could be
// started, never an exception.
bool openFolder(const QString& folder);

}  // namespace quorvel
