#pragma once
// Writing a whole file so that readers and crashes never see half of it.
#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace quorvel {

// Why a write failed, told in Chinese: what() names the cause and the place
// ("文件夹不可写：…", "磁盘空间不足：…"), never the file system's English text.
class FileWriteError : public std::runtime_error {
public:
    enum class Cause { FolderNotWritable, DiskFull, FolderInTheWay, Other };
    FileWriteError(Cause cause, const QString& where);
    Cause cause() const { return m_cause; }
    // The folder or file the cause is about, with the platform's separators.
    const QString& where() const { return m_where; }

private:
    Cause m_cause;
    QString m_where;
};

// Writes `bytes` to a temporary file "<path>.XXXXXX" in the folder of `path`, flushes it to
// the disk, then renames it over `path`. Throws FileWriteError on failure; the target is
// then untouched and no temporary file is left. Safe to call from any thread.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

// Removes what a write killed between its flush and its rename left in `folder`: files named
// "<name>.XXXXXX" (six random letters of any case) beside an existing "<name>" ending in
// ".jpg", ".json" or ".png", except the few six-letter words people give a copy they keep
// (".backup", ".before" …). Returns how many were removed. Files of any other form are never
// touched.
int removeStaleTemporaries(const QString& folder);

}  // namespace quorvel
