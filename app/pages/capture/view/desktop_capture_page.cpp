/*
 * Builds the capture screen around one state object that the strip, the live view and the side
 * panel share by reference. Control runs through that state: a tile or a viewer button changes it,
 * viewingChanged calls showViewing, and the centre stack switches between the live view and a
 * viewer made for the selected photo. Deleting runs as a detached coroutine that must expect the
 * screen to be gone after each wait.
 */
#include "pages/capture/view/desktop_capture_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "pages/capture/view/capture_live_view.h"
#include "pages/capture/view/capture_side_panel.h"
#include "pages/capture/view/capture_thumb_strip.h"
#include "pages/update/view/automatic_update_check.h"
#include "core/app_config.h"
#include "core/tasks.h"
#include "widgets/app_dialog.h"
#include "widgets/app_title_bar.h"
#include "widgets/dialog_parts.h"
#include "widgets/line_icons.h"
#include "widgets/notice_banner.h"
#include "widgets/photo_viewer.h"
#include "widgets/toast.h"

namespace quorvel {

DesktopCapturePage::DesktopCapturePage(CaptureEnvironment environment, WindowManager& windows,
                                       ThumbCache& thumbs, QWidget* parent)
    : QWidget(parent) {
    // Made first, since the widgets below take a reference to it.
    m_state = new DesktopCapturePageState(std::move(environment), this);
    // The screen lives for the whole run, so a damaged roster or settings file is told
    // exactly once here.
    const QStringList notices = m_state->rosterDamageNotices() + AppConfig::notices();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Once per start of the screen, a second after it; the title bar asks again on request.
    QList<QWidget*> titleActions;
    // Without an update flow maker there is neither the automatic check nor the title bar button.
    if (const UpdateFlowMaker flows = m_state->nextScreens().updateFlows()) {
        UpdateFlow* updates = startAutomaticUpdateCheck(this, flows);
        QPushButton* checkUpdates = titleBarButton(QStringLiteral("检查更新"));
        checkUpdates->setObjectName(QStringLiteral("checkUpdates"));
        // The flow object is the connection's context, so the click handler is dropped with it and
        // cannot run on a dead pointer.
        connect(checkUpdates, &QPushButton::clicked, updates, [updates] {
            startDetached(updates->showAutoUpdateFlow(), QStringLiteral("update check on request"));
        });
        titleActions << checkUpdates;
    }
    layout->addWidget(new AppTitleBar(windows, QStringLiteral("Quorvel"), false, titleActions));
    layout->addWidget(new NoticeBanner(notices));

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("captureBody"));
    body->setStyleSheet(QStringLiteral("QWidget#captureBody { background: black; }"));
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new CaptureThumbStrip(*m_state, thumbs));

    // The live view stays a page of this stack while a viewer covers it, so going back only
    // switches pages and builds nothing.
    m_centre = new QStackedWidget;
    m_liveView = new CaptureLiveView(*m_state);
    m_centre->addWidget(m_liveView);
    row->addWidget(m_centre, 1);

    row->addWidget(new CaptureSidePanel(*m_state, windows));
    layout->addWidget(body, 1);

    connect(m_state, &DesktopCapturePageState::viewingChanged, this, &DesktopCapturePage::showViewing);
    // Comes last, so that a signal raised by the start already finds the widgets and showViewing
    // connected.
    m_state->initState();
}

// The body runs before QWidget deletes the child objects, so the state is shut down while the
// views still exist.
DesktopCapturePage::~DesktopCapturePage() { m_state->dispose(); }

void DesktopCapturePage::showViewing() {
    // The viewer is made for one photo; another photo gets a new one. The old one may be the
    // sender of this change (its back action), so it goes once its event is done.
    if (m_viewer) {
        // removeWidget() leaves the viewer a child of the stack, so it is hidden by hand until the
        // deferred deletion. Being called again before that deletion is harmless.
        m_centre->removeWidget(m_viewer);
        m_viewer->hide();
        m_viewer->deleteLater();
    }
    if (const auto& viewing = m_state->viewing()) {
        // A copy, because the callbacks below outlive this value: closing the viewer empties the
        // state's optional.
        const QString path = *viewing;
        m_viewer = new PhotoViewer(path, [this] { m_state->setViewing(std::nullopt); });
        QPushButton* remove = m_viewer->addButton(
            lineIcon(LineIcon::DeleteOutline, 20, Qt::white), QStringLiteral("删除"), [this, path] {
                startDetached(confirmDeletion(path), QStringLiteral("photo deletion"));
            });
        remove->setObjectName(QStringLiteral("deletePhoto"));
        remove->setStyleSheet(QStringLiteral("QPushButton { background: #E53935; }"));
        // A roster student's photo: that student can be photographed again.
        if (StudentPtr student = m_state->studentOfPhoto(path)) {
            // The button holds its own StudentPtr, so retake gets the student found now, not one
            // looked up at the click. A photo without a student gets no such button.
            QPushButton* retake = m_viewer->addButton(
                lineIcon(LineIcon::Camera, 20, Qt::white), QStringLiteral("重拍"),
                [this, student] { m_state->retake(student); });
            retake->setObjectName(QStringLiteral("retakePhoto"));
        }
        m_centre->addWidget(m_viewer);
        m_centre->setCurrentWidget(m_viewer);
    } else {
        m_centre->setCurrentWidget(m_liveView);
    }
}

// The path is taken by value: the coroutine's frame needs its own copy, as the caller's may be
// gone once the dialog suspends it.
QCoro::Task<> DesktopCapturePage::confirmDeletion(QString path) {
    const QPointer<DesktopCapturePage> self(this);
    auto* dialog = new AppDialog(this, QStringLiteral("删除这张照片？"));
    dialog->addContent(
        dialogText(PhotoViewer::fileNameOf(path) + QStringLiteral(" 将移到照片文件夹的“已删除”中，不会真正删除。")));
    dialog->addButton(QStringLiteral("取消"), 0);
    dialog->addButton(QStringLiteral("删除"), 1);
    QCoro::Task<std::optional<int>> asked = dialog->ask();
    const std::optional<int> answer = co_await asked;
    // Cancel gives 0 and a dialog closed without a choice gives no value; both differ from 1. The
    // page is checked before m_state is touched, as it may have been destroyed while the dialog
    // was open.
    if (answer != 1 || !self)
        co_return;
    try {
        QCoro::Task<> deleting = m_state->deletePhoto(path);
        co_await deleting;
    } catch (const std::exception& e) {
        // The deletion is a second wait, so the page is checked again before it serves as the
        // message's parent.
        if (self)
            Toast::showMessage(this, QStringLiteral("删除失败：") + QString::fromUtf8(e.what()));
    }
}

}  // namespace quorvel
