/*
 * Ties one native window to one object and routes its messages there. Create registers the shared
 * window class if needed and passes the object to the system; WindowProc stores that pointer at
 * WM_NCCREATE and forwards later messages to HandleMessage. A static count of objects, not of
 * native windows, decides when the class is unregistered.
 */
#include "win32_window.h"

#include "engine_library.h"
#include "resources/resource.h"
#include "title_bar_theme.h"

namespace quorvel::host {

namespace {

constexpr wchar_t kWindowClassName[] = L"QuorvelHostWindow";
constexpr double kBaseDpi = 96.0;

double scaleForMonitorAt(const Win32Window::Point& origin) {
    const POINT point{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    const QvEmbeddingApi* api = engineApi();
    const uint32_t dpi = api ? api->dpiForMonitor(monitor) : 0;
    // 96 DPI is scale 1, so 144 gives 1.5. Without the engine API, or when it reports 0, the scale
    // is 1.
    return (dpi ? dpi : kBaseDpi) / kBaseDpi;
}

// The fraction is dropped: 101 at 1.25 is 126.25 and becomes 126.
int scaled(unsigned logical, double scale) { return static_cast<int>(logical * scale); }

// Non-client areas follow the monitor's DPI where the system offers it (Windows 10 1607 on).
void enableNonClientDpiScaling(HWND window) {
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    // Looked up at run time because a static import would stop the program from starting where
    // User32 lacks the function.
    if (const auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
            reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

}  // namespace

int Win32Window::liveWindows_ = 0;
bool Win32Window::classRegistered_ = false;

Win32Window::Win32Window() { ++liveWindows_; }

Win32Window::~Win32Window() {
    // The count drops before Destroy, so the WM_DESTROY handler already sees the reduced value.
    // Virtual calls made from here reach this class's own versions, so a subclass's OnDestroy does
    // not run.
    --liveWindows_;
    Destroy();
    if (liveWindows_ == 0)
        UnregisterWindowClass();
}

void Win32Window::RegisterWindowClass() {
    if (classRegistered_)
        return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassW(&windowClass);
    classRegistered_ = true;
}

void Win32Window::UnregisterWindowClass() {
    UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr));
    classRegistered_ = false;
}

bool Win32Window::Create(const std::wstring& title, const Point& origin, const Size& size) {
    // An object owns at most one native window, so a second Create replaces the first.
    Destroy();
    RegisterWindowClass();
    const double scale = scaleForMonitorAt(origin);
    // The last argument returns as lpCreateParams in WM_NCCREATE, which is sent during this call.
    // window_ is therefore set by the time OnCreate runs.
    HWND window = CreateWindowExW(0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  scaled(origin.x, scale), scaled(origin.y, scale),
                                  scaled(size.width, scale), scaled(size.height, scale), nullptr,
                                  nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    applyTitleBarTheme(window);
    return OnCreate();
}

void Win32Window::Destroy() {
    if (window_) {
        // WM_DESTROY is handled inside this call, so OnDestroy has finished when it returns.
        DestroyWindow(window_);
        window_ = nullptr;
    }
}

void Win32Window::SetChildContent(HWND content) {
    childContent_ = content;
    // Reparenting comes before the move because a child's position is measured from its parent's
    // client area.
    SetParent(content, window_);
    const RECT frame = GetClientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::GetClientArea() const {
    RECT frame{};
    GetClientRect(window_, &frame);
    return frame;
}

bool Win32Window::OnCreate() { return true; }

void Win32Window::OnDestroy() {}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        // The system accepts this call only while WM_NCCREATE is being handled.
        enableNonClientDpiScaling(window);
        self->window_ = window;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Messages that arrive before WM_NCCREATE find no stored pointer and get the default handling.
    if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return self->HandleMessage(window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
    case WM_DESTROY:
        // Cleared before OnDestroy, so GetHandle returns null there and a nested Destroy does
        // nothing.
        window_ = nullptr;
        OnDestroy();
        if (liveWindows_ == 0)
            UnregisterWindowClass();
        if (quitOnClose_)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // The system supplies a window rectangle already sized for the new DPI. A resulting size
        // change brings WM_SIZE, which refits the child.
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (childContent_) {
            const RECT frame = GetClientArea();
            MoveWindow(childContent_, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (childContent_)
            SetFocus(childContent_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        return 0;
    default:
        return DefWindowProcW(window_, message, wParam, lParam);
    }
}

}  // namespace quorvel::host
