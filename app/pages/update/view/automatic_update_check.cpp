#include "pages/update/view/automatic_update_check.h"

#include <QWidget>

#include "pages/update/view/update_dialogs.h"

namespace quorvel {

UpdateFlow* startAutomaticUpdateCheck(QWidget* screen, const UpdateFlowMaker& makeFlow) {
    auto* dialogs = new UpdateDialogs(screen);
    UpdateFlow* flow = makeFlow(*dialogs, screen);
    flow->scheduleCheck();
    return flow;
}

}  // namespace quorvel
