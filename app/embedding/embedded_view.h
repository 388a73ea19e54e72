#pragma once
// The view behind the embedding interface: the station's window as a native window that the
// host embeds as the only child of its own, with frame notifications for the host. Owns the
// engine. UI thread.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "embedding/embedded_engine.h"

namespace quorvel {

class EmbeddedView : public QObject {
    Q_OBJECT
public:
    // The view, width x height physical pixels, made for the engine it takes over. The
    // station's start-up runs once the host's message loop runs.
    EmbeddedView(int width, int height, std::unique_ptr<EmbeddedEngine> engine);
    ~EmbeddedView() override;

    EmbeddedEngine& engine() const { return *m_engine; }
    QWidget* window() const { return m_window; }
    // The native window of the view (HWND on Windows).
    WId nativeWindow() const;

    // Runs once, after the next frame of the view has been painted.
    void setNextFrameCallback(std::function<void()> callback);
    // Draws a frame soon; while the host keeps its window hidden the view is painted all the
    // same, so that a frame exists to show it with.
    void forceRedraw();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<EmbeddedEngine> m_engine;
    QPointer<QWidget> m_window;
    std::function<void()> m_nextFrame;
};

}  // namespace quorvel
