/*
 * Loads a whole file, telling one that cannot be opened from an empty one.
 */
#include "core/file_bytes.h"

#include <QFile>

namespace quorvel {

std::optional<QByteArray> readFileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

}  // namespace quorvel
