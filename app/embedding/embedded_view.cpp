#include "embedding/embedded_view.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

#include "station/station_start.h"
#include "embedding/native_window.h"

namespace quorvel {

EmbeddedView::EmbeddedView(int width, int height, std::unique_ptr<EmbeddedEngine> engine)
    : m_engine(std::move(engine)), m_window(m_engine->services().windows().window()) {
    m_window->resize(width, height);
    prepareEmbeddedWindow(m_window);
    m_window->installEventFilter(this);
    m_engine->setView(this);
    // The entry point runs inside the host's message loop, after the plug-ins are registered.
    QTimer::singleShot(0, this, [this] { startStation(m_engine->services()); });
}

EmbeddedView::~EmbeddedView() {
    if (m_window)
        m_window->removeEventFilter(this);
    m_engine->setView(nullptr);
}

WId EmbeddedView::nativeWindow() const { return m_window ? m_window->winId() : 0; }

void EmbeddedView::setNextFrameCallback(std::function<void()> callback) { m_nextFrame = std::move(callback); }

void EmbeddedView::forceRedraw() {
    if (!m_window)
        return;
    const QWindow* handle = m_window->windowHandle();
    if (handle && handle->isExposed())
        m_window->update();
    else
        m_window->grab();  // paints the whole view without a visible window
}

bool EmbeddedView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Paint && m_nextFrame) {
        // Called after the paint event has been handled and the frame is complete.
        QTimer::singleShot(0, this, [this] {
            if (auto callback = std::exchange(m_nextFrame, {}))
                callback();
        });
    }
    return false;
}

}  // namespace quorvel
