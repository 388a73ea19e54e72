/*
 * Makes a new object or callable on each call from the held service pointers, and keeps no track
 * of what it made.
 */
#include "pages/capture/state/next_screens.h"

namespace quorvel {

std::unique_ptr<RosterPageState> NextScreens::rosterState() const {
    return std::make_unique<RosterPageState>(*m_roster);
}

std::function<QCoro::Task<OcrRosterResult>(QString)> NextScreens::rosterRecognizer() const {
    // Captures the service pointer rather than this object, so the callable depends only on the
    // service still being alive.
    return [recognizer = m_rosterOcr](QString path) { return recognizer->recognize(std::move(path)); };
}

PrintLayoutEnvironment NextScreens::printLayout() const {
    return PrintLayoutEnvironment::station(*m_storage, *m_roster);
}

UpdateFlowMaker NextScreens::updateFlows() const {
    if (!m_update)
        return {};
    return [service = m_update](UpdatePrompts& prompts, QObject* parent) {
        return new UpdateFlow(*service, prompts, UpdateFlow::quitApplication(), parent);
    };
}

}  // namespace quorvel
