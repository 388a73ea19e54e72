#pragma once
// The console of a GUI process. Main thread, first thing at start.
namespace quorvel::host {

// Attaches to the parent process's console. Without one, and only under a debugger, opens a
// new console and points standard output and error (the runtime's and the engine's) at it.
// Otherwise the process keeps running without a console.
void attachConsole();

}  // namespace quorvel::host
