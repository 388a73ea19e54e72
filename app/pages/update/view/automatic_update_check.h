#pragma once
// Hooks the update flow to a screen: the automatic update check one second after the call,
// with the flow's dialogs over that screen's window. The capture screen calls it once when it
// has started. UI thread.
#include "pages/update/state/update_flow.h"

class QWidget;

namespace quorvel {

// The flow lives as a child of `screen`; returns it for tests.
UpdateFlow* startAutomaticUpdateCheck(QWidget* screen, const UpdateFlowMaker& makeFlow);

}  // namespace quorvel
