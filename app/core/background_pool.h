#pragma once
// A thread pool for long work the operator waits for but the camera must not feel (print
// sheets): one thread at the system's idle priority, so it runs on CPU time the frame loop and
// the detector leave over, and jobs queue instead of running side by side (bounding memory).
#include <QThreadPool>

namespace quorvel {

// Created on first use, lives until the process ends. Any thread.
QThreadPool& backgroundPool();

}  // namespace quorvel
