#pragma once
// What the screens opened from the capture screen run on, made from the station's services
// the capture screen holds: the roster screen's state and its page recognizer, the print
// layout screen's environment and the update flow. The capture screen's view opens those
// screens with these, never with the services behind them. UI thread; the services outlive
// everything made here.
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

#include "pages/print_layout/state/print_layout_page_state.h"
#include "pages/roster/state/roster_page_state.h"
#include "pages/update/state/update_flow.h"
#include "roster/ocr/roster_ocr_service.h"

namespace quorvel {

class RosterService;
class StorageService;
class UpdateService;

class NextScreens {
public:
    // Any service may be missing (tests of the capture screen alone): what needs it is then
    // not offered.
    NextScreens(StorageService* storage, RosterService* roster, RosterOcrService* rosterOcr,
                UpdateService* update)
        : m_storage(storage), m_roster(roster), m_rosterOcr(rosterOcr), m_update(update) {}

    // The roster screen's state over the station's roster.
    std::unique_ptr<RosterPageState> rosterState() const;
    // Reads a photographed class list for the roster screens.
    std::function<QCoro::Task<OcrRosterResult>(QString)> rosterRecognizer() const;
    // The print layout screen over the photo folder and the roster.
    PrintLayoutEnvironment printLayout() const;
    // The automatic update check's flow; empty without an update service.
    UpdateFlowMaker updateFlows() const;

private:
    StorageService* m_storage;
    RosterService* m_roster;
    RosterOcrService* m_rosterOcr;
    UpdateService* m_update;
};

}  // namespace quorvel
