/*
 * Hands the folder to the platform's file manager; true means the request was accepted, not that a
 * window appeared.
 */
#include "platform/open_folder.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QUrl>

namespace quorvel {

bool openFolder(const QString& folder) {
#ifdef Q_OS_WIN
    return QProcess::startDetached(QStringLiteral("explorer.exe"), {QDir::toNativeSeparators(folder)});
#else
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
#endif
}

}  // namespace quorvel
