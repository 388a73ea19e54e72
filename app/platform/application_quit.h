#pragma once
// Ending the station's event loop with an exit code. UI thread.
namespace quorvel {

// Quits the toolkit's event loop and, on Windows, the host executable's message loop, which
// the station runs inside and which no toolkit call ends; the process then tears down as after
// the close button.
void quitApplication(int code);

}  // namespace quorvel
