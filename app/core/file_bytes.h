#pragma once
// Reading a whole file into memory, for the callers that decode or hand on its bytes.
#include <QByteArray>
#include <QString>
#include <optional>

namespace quorvel {

// The file's bytes, or nothing when it cannot be opened (missing, a folder, no permission).
std::optional<QByteArray> readFileBytes(const QString& path);

}  // namespace quorvel
