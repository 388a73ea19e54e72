/*
 * Puts one set of window operations over two targets: with a HostFrame bound they are forwarded to
 * the host, otherwise they act on the top-level widget itself. bindHostFrame therefore has to come
 * before applyOptions and show if these are to reach the host. Maximize changes also arrive by two
 * routes, hostMaximizedChanged and the widget's own state event, and both compare with
 * m_wasMaximized so that a repeated report emits nothing. An application-wide event filter
 * supplies the resize borders and cursors that a frameless window lacks.
 */
#include "widgets/window_manager.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace quorvel {

namespace {
constexpr int kResizeBorder = 6;  // pixels along the edges that resize the frameless window
}

WindowManager::WindowManager() : m_window(new QWidget) {
    // Closing must only hide the window: m_window is a plain pointer that later calls still use.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    // Tracking covers this widget alone; a child needs its own to send moves while no button is
    // held.
    m_window->setMouseTracking(true);
    auto* layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Mouse events near the edges reach us from whatever child lies there.
    qApp->installEventFilter(this);
}

void WindowManager::setContent(QWidget* content) {
    m_window->layout()->addWidget(content);
}

void WindowManager::bindHostFrame(std::unique_ptr<HostFrame> frame) { m_hostFrame = std::move(frame); }

void WindowManager::hostMaximizedChanged(bool maximized) {
    if (maximized == m_wasMaximized)
        return;
    m_wasMaximized = maximized;
    // The parameter hides the signal of the same name, hence this->.
    emit maximized ? this->maximized() : unmaximized();
}

void WindowManager::applyOptions(const WindowOptions& options) {
    if (m_hostFrame)
        return m_hostFrame->applyOptions(options);
    m_window->setWindowFlag(Qt::FramelessWindowHint, true);
    m_window->setWindowState(Qt::WindowNoState);
    m_window->resize(options.size);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), options.size);
        // Centres in the area left free by taskbars: 1280 × 800 in an area of 1920 × 1040 at the
        // origin lands at (320, 120).
        frame.moveCenter(screen->availableGeometry().center());
        m_window->move(frame.topLeft());
    }
    m_window->setMinimumSize(options.minimumSize);
    m_window->setWindowTitle(options.title);
}

void WindowManager::show() {
    if (m_hostFrame) {
        // The station's window is a child inside the host's window: shown, it appears when
        // the host's window does.
        m_window->show();
        m_hostFrame->show();
        m_hostFrame->maximize();
        return;
    }
    m_window->show();
    m_window->activateWindow();
    m_window->setFocus();
    maximize();
}

bool WindowManager::isMaximized() const { return m_hostFrame ? m_hostFrame->isMaximized() : m_window->isMaximized(); }
void WindowManager::minimize() { m_hostFrame ? m_hostFrame->minimize() : m_window->showMinimized(); }
void WindowManager::maximize() { m_hostFrame ? m_hostFrame->maximize() : m_window->showMaximized(); }
void WindowManager::unmaximize() { m_hostFrame ? m_hostFrame->unmaximize() : m_window->showNormal(); }
// The cast drops QWidget::close's bool, because both arms of the conditional have to be void.
void WindowManager::close() { m_hostFrame ? m_hostFrame->close() : void(m_window->close()); }

void WindowManager::startDragging() {
    if (m_hostFrame)
        return m_hostFrame->startDragging();
    // The handle is null until the native window exists; a drag before that does nothing.
    if (QWindow* handle = m_window->windowHandle())
        handle->startSystemMove();
}

// Example for a 1280 × 800 window: (3, 797) gives left and bottom, as 3 < 6 and 797 >= 794; (640,
// 400) gives no edge. A maximized window has no edges to drag.
Qt::Edges WindowManager::edgesAt(const QPoint& p) const {
    Qt::Edges edges;
    if (isMaximized())
        return edges;
    if (p.x() < kResizeBorder)
        edges |= Qt::LeftEdge;
    if (p.x() >= m_window->width() - kResizeBorder)
        edges |= Qt::RightEdge;
    if (p.y() < kResizeBorder)
        edges |= Qt::TopEdge;
    if (p.y() >= m_window->height() - kResizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

bool WindowManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WindowStateChange) {
        const bool nowMaximized = m_window->isMaximized();
        if (nowMaximized != m_wasMaximized) {
            m_wasMaximized = nowMaximized;
            emit nowMaximized ? maximized() : unmaximized();
        }
        return false;
    }
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter sees the whole application's events, so other windows are left alone here; it
    // also ensures that m_window is an ancestor of the widget, which mapTo below requires.
    if (!widget || widget->window() != m_window)
        return false;
    if (event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // From the event's own position: embedded in a host's window, the toolkit's idea of
        // where the window lies on the screen is not where it really is.
        const Qt::Edges edges = edgesAt(widget->mapTo(m_window, mouse->position().toPoint()));
        // Returning true swallows the press, so a button lying under the border is not pressed as
        // well. If the system declines the resize, the press goes on to the child.
        if (event->type() == QEvent::MouseButtonPress && edges && mouse->button() == Qt::LeftButton) {
            if (m_hostFrame) {
                m_hostFrame->startResizing(edges);
                return true;
            }
            if (QWindow* handle = m_window->windowHandle(); handle && handle->startSystemResize(edges))
                return true;
        }
        // Changes the cursor only while no button is held, so it stays put during a drag. Children
        // without a cursor of their own inherit the window's.
        if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
            const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
            const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
            const bool diagonalMain = (edges == (Qt::LeftEdge | Qt::TopEdge)) ||
                                      (edges == (Qt::RightEdge | Qt::BottomEdge));
            if (horizontal && vertical)
                m_window->setCursor(diagonalMain ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
            else if (horizontal)
                m_window->setCursor(Qt::SizeHorCursor);
            else if (vertical)
                m_window->setCursor(Qt::SizeVerCursor);
            else
                m_window->unsetCursor();
        }
    }
    return false;
}

}  // namespace quorvel
