#include "main.h"

#include <QApplication>

#include "station/station_services.h"
#include "station/station_claim.h"
#include "station/station_start.h"
#include "platform/termination.h"
#include "core/boot_log.h"

using namespace quorvel;

int quorvelAppMain(int argc, char** argv) {
    bootLog(QStringLiteral("main start"));
    QApplication app(argc, argv);
    nameApplication();
    // A second station on this user profile ends here, before it touches any file.
    const std::unique_ptr<StationClaim> claim = StationClaim::take();
    if (!claim)
        return 1;
    quitOnTerminationSignals();
    StationServices services;
    startStation(services);
    const int code = app.exec();
    finishStation(services);
    return code;
}
