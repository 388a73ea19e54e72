#include "pages/update/view/automatic_update_check.h"

#include <QWidget>

#include "pages/update/view/update_dialogs.h"
#include "update/update_service.h"

namespace quorvel {

UpdateFlow* startAutomaticUpdateCheck(QWidget* screen, UpdateService& service, UpdateFlow::ExitRequest requestExit) {
    auto* dialogs = new UpdateDialogs(screen);
    auto* flow = new UpdateFlow(service, *dialogs, std::move(requestExit), screen);
    flow->scheduleCheck();
    return flow;
}

}  // namespace quorvel
