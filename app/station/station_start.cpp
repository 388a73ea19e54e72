#include "station/station_start.h"

#include <QApplication>
#include <QScreen>
#include <qcoro/qcorotask.h>

#include "core/atomic_file.h"
#include "core/paths.h"
#include "core/window_size.h"
#include "core/boot_log.h"
#include "station/station_services.h"
#include "station/tarnavo_app.h"

namespace quorvel {

namespace {

QSize primaryDisplaySize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return restoreWindowSize(std::nullopt, std::nullopt);
    return restoreWindowSize(screen->availableSize(), screen->size());
}

}  // namespace

void nameApplication() {
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
}

void startStation(StationServices& services) {
    WindowManager& windows = services.windows();
    windows.applyOptions({primaryDisplaySize(), kMinimumWindowSize, QStringLiteral("Quorvel")});
    windows.show();

    // Leftovers of writes killed between flush and rename; photos and roster files alike.
    removeStaleTemporaries(photoRoot());
    removeStaleTemporaries(appSupportDir());
    bootLog(QStringLiteral("roster load begin"));
    QCoro::waitFor(services.roster().load());
    bootLog(QStringLiteral("roster load done, runApp"));

    windows.setContent(new TarnavoApp(services));
}

void finishStation(StationServices& services) {
    services.roster().waitForSaves();
    delete services.windows().window();
}

}  // namespace quorvel
