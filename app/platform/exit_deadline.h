#pragma once
// A limit on how long closing may take. Closing waits for what still runs (the camera's and
// the detector's threads, the speech engine, work in the thread pools, roster saves); one of
// them stuck would keep the process alive with no window. Once the limit is armed, a watcher
// thread ends the process with exit code 0 if it is still there when the limit is up, after
// writing to the boot log which step of the closing was still running.
#include <chrono>

namespace quorvel {

// Starts the watcher; a second call does nothing. UI thread.
void armExitDeadline(std::chrono::milliseconds limit);

// Names the step of the closing that runs now ("roster saves", "screens: camera, detection,
// speech", ...) in the boot log and for the watcher's line. A text that lives as long as the
// process. UI thread.
void setClosingStep(const char* step);

}  // namespace quorvel
