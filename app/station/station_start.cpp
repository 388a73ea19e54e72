#include "station/station_start.h"

#include <QApplication>
#include <QScreen>
#include <qcoro/qcorotask.h>

#include "core/atomic_file.h"
#include "core/paths.h"
#include "core/window_size.h"
#include "core/boot_log.h"
#include "roster/roster_service.h"
#include "station/qt_translations.h"
#include "station/tarnavo_app.h"
#include "widgets/window_manager.h"

namespace quorvel {

namespace {

QSize primaryDisplaySize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return restoreWindowSize(std::nullopt, std::nullopt);
    return restoreWindowSize(screen->availableSize(), screen->size());
}

}  // namespace

void startStation() {
    installQtTranslations();
    WindowManager& windows = WindowManager::instance();
    windows.applyOptions({primaryDisplaySize(), kMinimumWindowSize, QStringLiteral("Quorvel")});
    windows.show();

    // Leftovers of writes killed between flush and rename; photos and roster files alike.
    removeStaleTemporaries(photoRoot());
    removeStaleTemporaries(appSupportDir());
    bootLog(QStringLiteral("roster load begin"));
    QCoro::waitFor(RosterService::instance().load());
    bootLog(QStringLiteral("roster load done, runApp"));

    windows.setContent(new TarnavoApp);
}

void finishStation() {
    RosterService::instance().waitForSaves();
    delete WindowManager::instance().window();
}

}  // namespace quorvel
