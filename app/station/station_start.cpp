#include "station/station_start.h"

#include <QApplication>
#include <QScreen>
#include <chrono>
#include <qcoro/qcorotask.h>

#include "core/atomic_file.h"
#include "core/paths.h"
#include "core/window_size.h"
#include "core/boot_log.h"
#include "platform/exit_deadline.h"
#include "station/qt_translations.h"
#include "station/station_services.h"
#include "station/tarnavo_app.h"

namespace quorvel {

namespace {

// Closing ends the process within this time, whatever still runs.
constexpr std::chrono::seconds kClosingLimit{3};

QSize primaryDisplaySize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return restoreWindowSize(std::nullopt, std::nullopt);
    return restoreWindowSize(screen->availableSize(), screen->size());
}

}  // namespace

void startStation(StationServices& services) {
    installQtTranslations();
    WindowManager& windows = services.windows();
    windows.applyOptions({primaryDisplaySize(), kMinimumWindowSize, QStringLiteral("Quorvel")});
    windows.show();

    // Leftovers of writes killed between flush and rename: photos, their cut-outs and side
    // files, deleted photos, roster and settings files alike.
    const QString photos = photoRoot();
    const QString deleted = photos + QLatin1Char('/') + StorageService::kDeletedFolder;
    for (const QString& folder : {photos, photos + QStringLiteral("/.quorvel"), deleted,
                                  deleted + QStringLiteral("/.quorvel"), appSupportDir()})
        removeStaleTemporaries(folder);
    bootLog(QStringLiteral("roster load begin"));
    QCoro::waitFor(services.roster().load());
    bootLog(QStringLiteral("roster load done, runApp"));

    windows.setContent(new TarnavoApp(services));
}

void finishStation(StationServices& services) {
    armExitDeadline(kClosingLimit);
    setClosingStep("roster saves");
    services.roster().waitForSaves();
    setClosingStep("screens: camera, detection, photo work");
    delete services.windows().window();
    // What is left is the teardown of the toolkit and the services.
    setClosingStep("thread pools, speech, toolkit teardown");
}

}  // namespace quorvel
