#include "engine_library.h"

#include <windows.h>

#include <cstdio>

namespace quorvel::host {

namespace {

// The folder of the running executable, with a trailing backslash. Grows its buffer for
// long paths.
std::wstring executableFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

const QvEmbeddingApi* loadModule() {
    // The module's own dependencies (the toolkit's libraries) live beside it in the data
    // folder: loading by full path with the altered search order finds them there.
    const std::wstring path = executableFolder() + dataPath(kModuleFileName);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        std::fprintf(stderr, "Failed to load the application module (error %lu).\n", GetLastError());
        return nullptr;
    }
    using Entry = const QvEmbeddingApi* (*)();
    const auto entry = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(module, QUORVEL_EMBEDDING_SYMBOL)));
    const QvEmbeddingApi* api = entry ? entry() : nullptr;
    if (!api || api->size < sizeof(QvEmbeddingApi)) {
        std::fprintf(stderr, "The application module does not fit this executable.\n");
        return nullptr;
    }
    return api;
}

}  // namespace

std::wstring dataPath(const wchar_t* name) { return std::wstring(L"data\\") + name; }

const QvEmbeddingApi* engineApi() {
    static const QvEmbeddingApi* const api = loadModule();
    return api;
}

}  // namespace quorvel::host
