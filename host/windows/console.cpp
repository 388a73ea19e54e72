/*
 * Gives a windowed process a place to print, redirecting the C streams first and bringing the C++
 * and engine streams in line afterwards.
 */
#include "console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

#include "engine_library.h"

namespace quorvel::host {

namespace {

void reopenOnConsole(FILE* stream, int descriptor) {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}

}  // namespace

void attachConsole() {
    if (AttachConsole(ATTACH_PARENT_PROCESS) || !IsDebuggerPresent())
        return;
    if (!AllocConsole())
        return;
    // Standard output goes first, because the fallback for standard error copies its descriptor.
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio();
    if (const QvEmbeddingApi* api = engineApi())
        api->resyncOutputStreams();
}

}  // namespace quorvel::host
