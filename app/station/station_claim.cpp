#include "station/station_claim.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QLocalSocket>
#include <QMessageBox>
#include <QWidget>
#include <cstdio>

#include "core/boot_log.h"
#include "core/paths.h"

namespace quorvel {

namespace {

const QString kAlreadyRunning = QStringLiteral("Quorvel 已在运行");

// The socket's name follows the settings folder, so stations of other user profiles (or
// tests with a folder of their own) never meet.
QString serverName(const QString& folder) {
    return QStringLiteral("quorvel-") +
           QString::fromLatin1(
               QCryptographicHash::hash(folder.toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

void bringWindowsForward() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible())
            continue;
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->activateWindow();
    }
}

// Asks the running station to show itself; false when it cannot be reached.
bool askRunningStationForward(const QString& name) {
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(2000))
        return false;
    socket.write("forward\n");
    return socket.waitForBytesWritten(2000);
}

}  // namespace

StationClaim::StationClaim(const QString& lockPath) : m_lock(lockPath) {
    // Only a live process keeps the lock: age says nothing about a station that runs all day.
    m_lock.setStaleLockTime(0);
}

std::unique_ptr<StationClaim> StationClaim::take() {
    const QString folder = appSupportDir();
    std::unique_ptr<StationClaim> claim(new StationClaim(folder + QStringLiteral("/station.lock")));
    const QString name = serverName(folder);
    if (!claim->m_lock.tryLock(0)) {
        bootLog(kAlreadyRunning);
        std::fprintf(stderr, "%s\n", kAlreadyRunning.toUtf8().constData());
        if (!askRunningStationForward(name))
            QMessageBox::information(nullptr, QStringLiteral("Quorvel"), kAlreadyRunning);
        return nullptr;
    }
    // A socket left by a killed station is ours to replace: the lock says none runs.
    QLocalServer::removeServer(name);
    claim->m_server.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&claim->m_server, &QLocalServer::newConnection, &claim->m_server,
                     [server = &claim->m_server] {
                         while (QLocalSocket* peer = server->nextPendingConnection()) {
                             QObject::connect(peer, &QLocalSocket::disconnected, peer,
                                              &QObject::deleteLater);
                             bringWindowsForward();
                         }
                     });
    // Without the socket the station still runs alone; a second start then tells the
    // operator in a message box instead.
    if (!claim->m_server.listen(name))
        bootLog(QStringLiteral("station socket unavailable: ") + claim->m_server.errorString());
    return claim;
}

}  // namespace quorvel
