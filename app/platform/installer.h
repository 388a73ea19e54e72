#pragma once
// A downloaded installer, from its first byte to its start. The file lives in a folder made
// fresh for this one download inside the temporary folder, which only this user may enter
// (mode 0700 outside Windows; on Windows the per-user temporary folder with its own access
// list); it is created there exclusively, never reusing a file someone left behind. The
// station ends itself shortly after the start, so the installer runs detached: it is nobody's
// child process and outlives the station.
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace quorvel {

// The installer's file name for a version text that is already safe in a file name:
// "Quorvel-<version>.exe" on Windows, "Quorvel-<version>" elsewhere.
QString installerFileName(const QString& safeVersion);

class InstallerFile {
public:
    // The name pattern of the download folders in the temporary folder.
    static QString folderPattern();

    // Makes the private folder and creates `fileName` in it. Throws std::runtime_error whose
    // text says what could not be made.
    explicit InstallerFile(const QString& fileName);
    // Removes the folder and what is in it (a running installer's file stays where the system
    // keeps it in use; leftover folders go with removeLeftovers()).
    ~InstallerFile();
    InstallerFile(const InstallerFile&) = delete;
    InstallerFile& operator=(const InstallerFile&) = delete;

    QString path() const { return m_file.fileName(); }

    // Appends bytes; false when they could not be written.
    bool write(QByteArrayView bytes);
    // Flushes and closes the writing side; false when that fails. No write afterwards.
    bool finishWriting();

    // Starts exactly the file that was written here, with these arguments, without a shell,
    // and returns once it has started. Outside Windows the start goes through the handle held
    // since the file was created, so a file put in its place by name is never the one that
    // runs. Throws std::runtime_error("无法启动安装程序：<why>"). UI thread.
    void start(const QStringList& arguments);

    // Removes this user's download folders left in the temporary folder by earlier runs.
    static void removeLeftovers();

private:
    QTemporaryDir m_folder;
    QFile m_file;  // the writing side
    QFile m_held;  // read-only, open from the file's creation to its start
};

}  // namespace quorvel
