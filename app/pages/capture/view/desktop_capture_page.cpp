#include "pages/capture/view/desktop_capture_page.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "pages/capture/view/capture_live_view.h"
#include "pages/capture/view/capture_thumb_strip.h"
#include "pages/print_layout/view/print_layout_page.h"
#include "pages/update/view/automatic_update_check.h"
#include "services/roster_service.h"
#include "tarnavo_app.h"
#include "widgets/app_title_bar.h"
#include "widgets/notice_banner.h"
#include "widgets/photo_viewer.h"

namespace quorvel {

namespace {
constexpr int kSidePanelWidth = 280;
}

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

    // The side panel's column; its content comes with the roster and print screens.
    auto* side = new QWidget;
    side->setObjectName(QStringLiteral("sidePanel"));
    side->setFixedWidth(kSidePanelWidth);
    side->setStyleSheet(QStringLiteral("QWidget#sidePanel { background: #F4F6FB; }"));
    // Until the side panel is built, its column holds the way to the print layout screen.
    auto* sideColumn = new QVBoxLayout(side);
    sideColumn->setContentsMargins(16, 16, 16, 16);
    auto* printLayout = new QPushButton(QStringLiteral("排版打印证件照"));
    printLayout->setProperty("filled", true);
    connect(printLayout, &QPushButton::clicked, this, [this] {
        if (TarnavoApp* app = TarnavoApp::of(this))
            app->push(new PrintLayoutPage);
    });
    sideColumn->addStretch();
    sideColumn->addWidget(printLayout);
    row->addWidget(side);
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
