#pragma once
// The window-manager layer over the one frameless top-level window: options before the
// first show, show/focus/maximize, move and resize by the system, and maximize/unmaximize
// events for listeners such as the title bars. UI thread only.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

#include "widgets/host_frame.h"

namespace quorvel {

struct WindowOptions {
    QSize size;
    QSize minimumSize;
    QString title;
};

class WindowManager : public QObject {
    Q_OBJECT
public:
    WindowManager();

    QWidget* window() const { return m_window; }
    void setContent(QWidget* content);

    // Frameless, out of any maximized/minimized state, sized, centred, minimum size, title.
    void applyOptions(const WindowOptions& options);
    // Show, focus, maximize.
    void show();

    bool isMaximized() const;
    void minimize();
    void maximize();
    void unmaximize();
    void close();
    void startDragging();

    // From now on the operations act on the host's window; its state changes come back
    // through hostMaximizedChanged.
    void bindHostFrame(std::unique_ptr<HostFrame> frame);
    void hostMaximizedChanged(bool maximized);

signals:
    void maximized();
    void unmaximized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Edges edgesAt(const QPoint& windowPos) const;

    QWidget* m_window;
    std::unique_ptr<HostFrame> m_hostFrame;
    bool m_wasMaximized = false;
};

}  // namespace quorvel
