/*
 * Works out folders from Qt's standard locations, the environment and the program's own place,
 * anew on each call. nameApplication() must run before appSupportDir(), because Qt builds that
 * path from the names it sets.
 */
#include "core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace quorvel {

void nameApplication() {
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
}

QString tempFolder() { return QDir::tempPath(); }

QString appSupportDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Qt gives an empty string when it cannot determine the location.
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.quorvel");
    // Also creates missing parent folders, and leaves an existing folder as it is.
    QDir().mkpath(dir);
    return dir;
}

QString photoRoot() {
    QString profile = qEnvironmentVariable("USERPROFILE");
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(profile + QStringLiteral("/Pictures/Quorvel"));
#else
    if (profile.isEmpty())
        profile = qEnvironmentVariable("HOME");
    // USERPROFILE is asked before HOME and may hold backslashes: C:\Users\a gives
    // C:/Users/a/Pictures/Quorvel.
    profile.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return profile + QStringLiteral("/Pictures/Quorvel");
#endif
}

QString assetDir() {
    // Programs live in bin/, the assets in bin/data/assets; without a QCoreApplication
    // (never the case in our programs) fall back to the working directory.
    const QString base = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                      : QDir::currentPath();
    return base + QStringLiteral("/data/assets");
}

QString assetPath(const QString& relative) { return assetDir() + QLatin1Char('/') + relative; }

}  // namespace quorvel
