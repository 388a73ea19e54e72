#pragma once
// The base of the main window: a top-level Win32 window scaled for its monitor's DPI, with
// one child content window that fills its client area and takes the focus, and a title bar
// that follows the user's app theme. Main thread only.
#include <windows.h>

#include <string>

namespace quorvel::host {

class Win32Window {
public:
    struct Point {
        unsigned x;
        unsigned y;
    };
    struct Size {
        unsigned width;
        unsigned height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the native window, invisible, at origin with size (both in logical pixels,
    // scaled for the monitor nearest to origin). Returns false when the window could not be
    // made or OnCreate refused it.
    bool Create(const std::wstring& title, const Point& origin, const Size& size);
    void Destroy();

    // Makes content the only child: reparented, filling the client area, focused.
    void SetChildContent(HWND content);
    // When set, destroying the window ends the thread's message loop.
    void SetQuitOnClose(bool quitOnClose) { quitOnClose_ = quitOnClose; }

    HWND GetHandle() const { return window_; }
    RECT GetClientArea() const;

protected:
    // The object's message handler: keeps the child fitted and focused, follows DPI and
    // theme changes, and ends the loop on destruction.
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    // Runs right after the native window was created; false makes Create fail.
    virtual bool OnCreate();
    // Runs while the native window is being destroyed.
    virtual void OnDestroy();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept;
    static void RegisterWindowClass();
    static void UnregisterWindowClass();

    HWND window_ = nullptr;
    HWND childContent_ = nullptr;
    bool quitOnClose_ = false;

    static int liveWindows_;
    static bool classRegistered_;
};

}  // namespace quorvel::host
