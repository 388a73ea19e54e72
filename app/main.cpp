#include "main.h"

#include <QApplication>
#include <QScreen>
#include <qcoro/qcorotask.h>

#include "platform/termination.h"
#include "platform/window_size.h"
#include "services/boot_log.h"
#include "services/roster_service.h"
#include "tarnavo_app.h"
#include "widgets/window_manager.h"

using namespace quorvel;

namespace {

QSize primaryDisplaySize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return restoreWindowSize(std::nullopt, std::nullopt);
    return restoreWindowSize(screen->availableSize(), screen->size());
}

}  // namespace

int quorvelAppMain(int argc, char** argv) {
    bootLog(QStringLiteral("main start"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));
    QApplication::setOrganizationName(QStringLiteral("Quorvel"));
    quitOnTerminationSignals();

    WindowManager& windows = WindowManager::instance();
    windows.applyOptions({primaryDisplaySize(), kMinimumWindowSize, QStringLiteral("Quorvel")});
    windows.show();

    bootLog(QStringLiteral("roster load begin"));
    QCoro::waitFor(RosterService::instance().load());
    bootLog(QStringLiteral("roster load done, runApp"));

    auto* root = new TarnavoApp;
    windows.setContent(root);
    const int code = app.exec();
    RosterService::instance().waitForSaves();
    delete windows.window();
    return code;
}
