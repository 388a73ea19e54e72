// On Windows the station's window is a native child of the host executable's top-level
// window, and that top-level window is the frameless main window: the window manager acts on
// it, and its messages are seen here before the host handles them.
#include "embedding/native_window.h"

#include <windows.h>

#include <shellscalingapi.h>

#include <QRect>
#include <QWidget>
#include <QWindow>

#include "embedding/embedded_view.h"
#include "widgets/window_manager.h"

namespace quorvel {

namespace {

constexpr double kBaseDpi = 96.0;

HWND viewWindow(const EmbeddedView& view) { return reinterpret_cast<HWND>(view.nativeWindow()); }
HWND topLevelOf(const EmbeddedView& view) { return GetAncestor(viewWindow(view), GA_ROOT); }

double scaleOf(HWND window) {
    const UINT dpi = GetDpiForWindow(window);
    return (dpi ? dpi : kBaseDpi) / kBaseDpi;
}

// The host's window as the frameless main window. Sizes given in logical pixels are scaled
// for the window's monitor.
class HostWindowFrame : public HostFrame {
public:
    explicit HostWindowFrame(EmbeddedView& view) : m_view(view) {}

    QSize minimumSize() const { return m_minimumSize; }

    void applyOptions(const WindowOptions& options) override {
        HWND top = topLevelOf(m_view);
        // No caption and no sizing border: the client area covers the whole window (see
        // WM_NCCALCSIZE below); the style keeps the system's snapping and minimize animation.
        SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (IsZoomed(top) || IsIconic(top))
            ShowWindow(top, SW_RESTORE);
        const double scale = scaleOf(top);
        const int width = static_cast<int>(options.size.width() * scale);
        const int height = static_cast<int>(options.size.height() * scale);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromWindow(top, MONITOR_DEFAULTTONEAREST), &monitor);
        const RECT& work = monitor.rcWork;
        SetWindowPos(top, nullptr, work.left + (work.right - work.left - width) / 2,
                     work.top + (work.bottom - work.top - height) / 2, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        m_minimumSize = options.minimumSize;
        SetWindowTextW(top, reinterpret_cast<const wchar_t*>(options.title.utf16()));
    }

    void show() override {
        HWND top = topLevelOf(m_view);
        ShowWindow(top, SW_SHOW);
        SetForegroundWindow(top);
        SetFocus(viewWindow(m_view));
    }

    bool isMaximized() const override { return IsZoomed(topLevelOf(m_view)); }
    void minimize() override { ShowWindow(topLevelOf(m_view), SW_MINIMIZE); }
    void maximize() override { ShowWindow(topLevelOf(m_view), SW_MAXIMIZE); }
    void unmaximize() override { ShowWindow(topLevelOf(m_view), SW_RESTORE); }
    void close() override { PostMessageW(topLevelOf(m_view), WM_CLOSE, 0, 0); }

    void startDragging() override { startSystemMode(HTCAPTION); }

    void startResizing(Qt::Edges edges) override {
        const bool left = edges & Qt::LeftEdge, right = edges & Qt::RightEdge;
        const bool top = edges & Qt::TopEdge, bottom = edges & Qt::BottomEdge;
        WPARAM hit = top ? (left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP)
                   : bottom ? (left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM)
                   : left ? HTLEFT : HTRIGHT;
        startSystemMode(hit);
    }

private:
    // The system's own move or size loop, as if the button had been pressed on that part of
    // the frame; the toolkit lets go of the mouse first.
    void startSystemMode(WPARAM hit) {
        HWND top = topLevelOf(m_view);
        POINT cursor{};
        GetCursorPos(&cursor);
        ReleaseCapture();
        SendMessageW(top, WM_NCLBUTTONDOWN, hit, MAKELPARAM(cursor.x, cursor.y));
    }

    EmbeddedView& m_view;
    QSize m_minimumSize;
};

HostWindowFrame* boundFrame = nullptr;

}  // namespace

void prepareEmbeddedWindow(QWidget* window) {
    // A child window from the start, parked in a hidden window of its own until the host
    // takes it: a top-level window made a child afterwards keeps a popup's behaviour.
    static QWindow* parking = [] {
        auto* window = new QWindow;
        window->setFlags(Qt::FramelessWindowHint);
        window->create();
        return window;
    }();
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    window->setAttribute(Qt::WA_NativeWindow);
    window->winId();
    window->windowHandle()->setParent(parking);
}

uint32_t monitorDpi(void* monitor) {
    UINT dpiX = 0, dpiY = 0;
    if (FAILED(GetDpiForMonitor(static_cast<HMONITOR>(monitor), MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || !dpiY)
        return static_cast<uint32_t>(kBaseDpi);
    return dpiY;
}

void bindWindowManagerToHost(EmbeddedView& view) {
    auto frame = std::make_unique<HostWindowFrame>(view);
    boundFrame = frame.get();
    view.engine().services().windows().bindHostFrame(std::move(frame));
}

bool handleHostWindowMessage(EmbeddedView& view, void* window, uint32_t message, uintptr_t wParam, intptr_t lParam,
                             intptr_t* result) {
    if (!boundFrame)
        return false;
    HWND top = static_cast<HWND>(window);
    switch (message) {
    case WM_NCCALCSIZE:
        if (!wParam)
            return false;
        // The client area is the whole window. Maximized, Windows places the frame outside
        // the monitor: keep the client area on it.
        if (IsZoomed(top)) {
            auto* params = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam);
            const UINT dpi = GetDpiForWindow(top);
            const int border = GetSystemMetricsForDpi(SM_CXFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
            InflateRect(&params->rgrc[0], -border, -border);
        }
        *result = 0;
        return true;
    case WM_GETMINMAXINFO: {
        auto* limits = reinterpret_cast<MINMAXINFO*>(lParam);
        const double scale = scaleOf(top);
        limits->ptMinTrackSize.x = static_cast<LONG>(boundFrame->minimumSize().width() * scale);
        limits->ptMinTrackSize.y = static_cast<LONG>(boundFrame->minimumSize().height() * scale);
        *result = 0;
        return true;
    }
    case WM_SIZE:
        if (wParam == SIZE_MAXIMIZED || wParam == SIZE_RESTORED)
            view.engine().services().windows().hostMaximizedChanged(wParam == SIZE_MAXIMIZED);
        return false;  // the host still fits its child to the new client area
    default:
        return false;
    }
}

}  // namespace quorvel
