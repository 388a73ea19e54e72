#pragma once
// Orderly shutdown when the session ends or a supervisor stops the station: SIGTERM and
// SIGINT quit the event loop instead of killing the process, so queued roster saves finish.
// No effect on Windows, where the window's close message does the same.
namespace quorvel {

// Call once on the UI thread after the QCoreApplication exists.
void quitOnTerminationSignals();

}  // namespace quorvel
