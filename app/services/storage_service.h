#pragma once
// Finished ID photos in the photo folder (platform/paths.h photoRoot()).
#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

namespace quorvel {

class StorageService {
public:
    static StorageService& instance();

    // Writes the JPEG bytes as they are into the photo folder under sanitize(name),
    // replacing a file of that name, flushed before the task completes. The write runs off
    // the UI thread. Returns the full path; throws std::runtime_error with the file
    // system's text when the folder cannot be made or the file cannot be written.
    QCoro::Task<QString> saveImage(QString name, QByteArray bytes);

    // A name safe for the Windows file system: reserved characters become "_", white space
    // goes, at most the last 80 UTF-16 units are kept; empty gives "photo_<ms since epoch>".
    static QString sanitize(const QString& name);

private:
    StorageService() = default;
};

}  // namespace quorvel
