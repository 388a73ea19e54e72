#pragma once
// The capture screen, the application's home: title bar, the thumbnail strip, the live view
// (or the photo viewer while a photo is selected) and the side panel's column. It owns its
// state object and lives for the whole run; its camera loop keeps running while other
// screens lie on top.
#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QWidget>

#include "pages/capture/state/desktop_capture_page_state.h"

class QStackedWidget;

namespace quorvel {

class PhotoViewer;
class ThumbCache;
class WindowManager;
class CaptureLiveView;

class DesktopCapturePage : public QWidget {
    Q_OBJECT
public:
    // The window manager and the thumbnail cache outlive the screen.
    DesktopCapturePage(CaptureEnvironment environment, WindowManager& windows, ThumbCache& thumbs,
                       QWidget* parent = nullptr);
    ~DesktopCapturePage() override;

    DesktopCapturePageState& state() { return *m_state; }

private:
    void showViewing();
    // The viewer's "删除": asks once, then the photo goes to "已删除"; a failure is a message.
    QCoro::Task<> confirmDeletion(QString path);

    DesktopCapturePageState* m_state;
    QStackedWidget* m_centre;
    CaptureLiveView* m_liveView;
    QPointer<PhotoViewer> m_viewer;
};

}  // namespace quorvel
