#pragma once
// The native top-level window of a host that embeds the station's window (the Windows host
// executable). When one is bound, the window manager's operations act on it rather than on
// the toolkit's own top-level window. UI thread.
#include <Qt>

namespace quorvel {

struct WindowOptions;

class HostFrame {
public:
    virtual ~HostFrame() = default;

    // Frameless, out of any maximized/minimized state, sized, centred, minimum size, title.
    virtual void applyOptions(const WindowOptions& options) = 0;
    // Shows the window and gives the station the keyboard focus.
    virtual void show() = 0;
    virtual bool isMaximized() const = 0;
    virtual void minimize() = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void close() = 0;
    // Hands the pressed mouse button to the system: it moves the window, or resizes it
    // from the given edges, until the button is released.
    virtual void startDragging() = 0;
    virtual void startResizing(Qt::Edges edges) = 0;
};

}  // namespace quorvel
