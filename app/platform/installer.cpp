/*
 * Carries an installer through its life on disk. The constructor makes a fresh folder and opens
 * the new file twice, once for writing and once for reading. Bytes arrive through write(),
 * finishWriting() must then close the writing side, and only after that does start() launch the
 * file. The reading handle stays open across all of this.
 */
#include "platform/installer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <stdexcept>

#include "core/paths.h"
#include "platform/own_files.h"

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#endif

namespace quorvel {

namespace {

const QString kFolderPrefix = QStringLiteral("Quorvel-update-");

[[noreturn]] void failToStart(const QString& reason) {
    throw std::runtime_error((QStringLiteral("无法启动安装程序：") + reason).toStdString());
}

}  // namespace

QString installerFileName(const QString& safeVersion) {
#ifdef Q_OS_WIN
    return QStringLiteral("Quorvel-") + safeVersion + QStringLiteral(".exe");
#else
    return QStringLiteral("Quorvel-") + safeVersion;
#endif
}

QString InstallerFile::folderPattern() {
    return kFolderPrefix + QStringLiteral("XXXXXX");
}

InstallerFile::InstallerFile(const QString& fileName)
    : m_folder(tempFolder() + QLatin1Char('/') + folderPattern()) {
    if (!m_folder.isValid())
        throw std::runtime_error(
            (QStringLiteral("无法在临时文件夹中建立下载文件夹：") + m_folder.errorString())
                .toStdString());
    m_file.setFileName(m_folder.filePath(fileName));
    m_held.setFileName(m_file.fileName());
    // NewOnly makes the open fail if the name already exists. The writing side must open first,
    // because the read-only open cannot create the file.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        !m_held.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            (QStringLiteral("无法写入安装包文件：") + m_file.fileName()).toStdString());
}

InstallerFile::~InstallerFile() {
    m_file.close();
    m_held.close();
}

bool InstallerFile::write(QByteArrayView bytes) {
    return m_file.write(bytes.data(), bytes.size()) == bytes.size();
}

bool InstallerFile::finishWriting() {
    // Buffered bytes may fail only at the flush, and the close can fail by itself, so both
    // outcomes count.
    const bool flushed = m_file.flush();
    m_file.close();
    return flushed && m_file.error() == QFileDevice::NoError;
}

void InstallerFile::start(const QStringList& arguments) {
    // A writing side that is still open means finishWriting() has not run; Linux also refuses to
    // execute a file that is open for writing.
    if (m_file.isOpen() || !m_held.isOpen())
        failToStart(QStringLiteral("安装包尚未写完"));
    QProcess installer;
#ifdef Q_OS_WIN
    installer.setProgram(m_file.fileName());
#else
    // Made executable through the held handle; the program is that same handle, reached
    // through this process's descriptor table, so a name swapped meanwhile plays no part.
    if (::fchmod(m_held.handle(), S_IRWXU) != 0)
        failToStart(QString::fromLocal8Bit(strerror(errno)));
    // The process id is spelled out because "/proc/self" would mean whichever process resolves the
    // path. Process 1234 with descriptor 9 gives "/proc/1234/fd/9", which works only while m_held
    // is open.
    installer.setProgram(QStringLiteral("/proc/%1/fd/%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(m_held.handle()));
#endif
    installer.setArguments(arguments);
    installer.setStandardInputFile(QProcess::nullDevice());
    if (!installer.startDetached())
        failToStart(installer.errorString());
}

void InstallerFile::removeLeftovers() {
    // A folder that cannot be removed is passed over and matches again at the next sweep.
    for (const QFileInfo& folder : ownEntries(tempFolder(), kFolderPrefix + QLatin1Char('*'), QDir::Dirs))
        QDir(folder.absoluteFilePath()).removeRecursively();
}

}  // namespace quorvel
