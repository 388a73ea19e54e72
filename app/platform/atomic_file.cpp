#include "platform/atomic_file.h"

#include <QSaveFile>
#include <stdexcept>

namespace quorvel {

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    // QSaveFile writes next to the target, fsyncs on commit() and renames over the target.
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        throw std::runtime_error(error.toStdString());
    }
    if (!file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

}  // namespace quorvel
