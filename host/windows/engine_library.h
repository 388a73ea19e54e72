#pragma once
// The application module, loaded on first use from the data folder beside the executable,
// and the embedding table it exports. Main thread only.
#include <string>

#include "quorvel_embedding.h"

namespace quorvel::host {

// A file of the data folder as the engine is given it: "data\" + name, relative to the
// executable's folder.
std::wstring dataPath(const wchar_t* name);

// The module's file name inside the data folder.
inline constexpr wchar_t kModuleFileName[] = L"app.dll";

// The embedding table, or nullptr when the module cannot be loaded; the failure is written
// to standard error once. The module stays loaded until the process ends.
const QvEmbeddingApi* engineApi();

}  // namespace quorvel::host
