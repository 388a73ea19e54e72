#include "pages/capture/view/desktop_capture_page.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "pages/capture/view/capture_live_view.h"
#include "pages/capture/view/capture_side_panel.h"
#include "pages/capture/view/capture_thumb_strip.h"
#include "pages/update/view/automatic_update_check.h"
#include "services/roster_service.h"
#include "widgets/app_title_bar.h"
#include "widgets/notice_banner.h"
#include "widgets/photo_viewer.h"

namespace quorvel {

DesktopCapturePage::DesktopCapturePage(CaptureEnvironment environment, QWidget* parent)
    : QWidget(parent) {
    // Read before the environment moves into the state: the screen lives for the whole run,
    // so a damaged roster or settings file is told exactly once here.
    const QStringList notices =
        environment.roster ? environment.roster->damageNotices() : QStringList();
    m_state = new DesktopCapturePageState(std::move(environment), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new AppTitleBar(QStringLiteral("Quorvel"), false, {}));
    layout->addWidget(new NoticeBanner(notices));

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("captureBody"));
    body->setStyleSheet(QStringLiteral("QWidget#captureBody { background: black; }"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new CaptureThumbStrip(*m_state));

    m_centre = new QStackedWidget;
    m_liveView = new CaptureLiveView(*m_state);
    m_centre->addWidget(m_liveView);
    row->addWidget(m_centre, 1);

    row->addWidget(new CaptureSidePanel(*m_state));
    layout->addWidget(body, 1);

    connect(m_state, &DesktopCapturePageState::viewingChanged, this, &DesktopCapturePage::showViewing);
    m_state->initState();
    // Once per start of the screen, a second after it.
    startAutomaticUpdateCheck(this);
}

DesktopCapturePage::~DesktopCapturePage() { m_state->dispose(); }

void DesktopCapturePage::showViewing() {
    // The viewer is made for one photo; another photo gets a new one. The old one may be the
    // sender of this change (its back action), so it goes once its event is done.
    if (m_viewer) {
        m_centre->removeWidget(m_viewer);
        m_viewer->hide();
        m_viewer->deleteLater();
    }
    if (const auto& viewing = m_state->viewing()) {
        m_viewer = new PhotoViewer(*viewing, [this] { m_state->setViewing(std::nullopt); });
        m_centre->addWidget(m_viewer);
        m_centre->setCurrentWidget(m_viewer);
    } else {
        m_centre->setCurrentWidget(m_liveView);
    }
}

}  // namespace quorvel
