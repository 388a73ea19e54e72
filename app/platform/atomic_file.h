#pragma once
// Writing a whole file so that readers and crashes never see half of it.
#include <QByteArray>
#include <QString>

namespace quorvel {

// Writes `bytes` to a temporary file in the folder of `path`, flushes it to the disk, then
// renames it over `path`. Throws std::runtime_error carrying the file system's text on
// failure; the target is then untouched. Safe to call from any thread.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace quorvel
