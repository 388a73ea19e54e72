/*
 * Ties an engine and its view to the life of a native window, reaching both through the function
 * table from engineApi. OnCreate builds them in dependency order: engine, controller, plug-ins,
 * child window, first-frame callback. From then on HandleMessage offers messages to the controller
 * before the base class. Destruction of the window and of the object both end in
 * ReleaseViewController, which may run twice.
 */
#include "host_window.h"

#include <cstdio>
#include <utility>

#include "engine_library.h"

namespace quorvel::host {

namespace {

using RegisterPlugin = void (*)(QvPluginRegistrar*);

struct Plugin {
    const char* name;
    // Points to a member of the function table, not to a function, so the list can be constexpr
    // although the table is only known once the module is loaded.
    RegisterPlugin QvEmbeddingApi::*registerPlugin;
};

// Registration order matters to the plug-ins that build on each other's state.
constexpr Plugin kPlugins[] = {
    {"file_selector", &QvEmbeddingApi::registerFileSelectorPlugin},
    {"text_to_speech", &QvEmbeddingApi::registerTextToSpeechPlugin},
    {"permissions", &QvEmbeddingApi::registerPermissionPlugin},
    {"screen_info", &QvEmbeddingApi::registerScreenInfoPlugin},
    {"share", &QvEmbeddingApi::registerSharePlugin},
    {"url_launcher", &QvEmbeddingApi::registerUrlLauncherPlugin},
    {"window_manager", &QvEmbeddingApi::registerWindowManagerPlugin},
};

}  // namespace

HostWindow::HostWindow(EngineProject project) : project_(std::move(project)) {}

HostWindow::~HostWindow() { ReleaseViewController(); }

// Destroying the controller also ends the engine, so engine_ is only cleared. The null check makes
// a second call harmless, as when the destructor follows OnDestroy.
void HostWindow::ReleaseViewController() {
    if (viewController_)
        engineApi()->destroyViewController(viewController_);
    viewController_ = nullptr;
    engine_ = nullptr;
}

bool HostWindow::OnCreate() {
    if (!Win32Window::OnCreate())
        return false;
    const QvEmbeddingApi* api = engineApi();
    if (!api)
        return false;
    const RECT frame = GetClientArea();
    // A named local keeps the argument pointers alive throughout createEngine.
    const EngineProject::View project(project_);
    engine_ = api->createEngine(project.get());
    if (!engine_) {
        std::fputs("Failed to create engine.\n", stderr);
        return false;
    }
    viewController_ = api->createViewController(frame.right - frame.left, frame.bottom - frame.top, engine_);
    if (!viewController_) {
        engine_ = nullptr;  // the failed controller has released it
        std::fputs("Failed to create view controller.\n", stderr);
        return false;
    }
    HWND view = static_cast<HWND>(api->getViewNativeWindow(api->getView(viewController_)));
    if (!view) {
        ReleaseViewController();
        return false;
    }
    RegisterPlugins();
    SetChildContent(view);
    api->setNextFrameCallback(engine_, &HostWindow::ShowOnFirstFrame, this);
    // The first frame may already be drawn: one more makes sure the callback runs.
    api->forceRedraw(viewController_);
    return true;
}

void HostWindow::RegisterPlugins() {
    const QvEmbeddingApi* api = engineApi();
    // For the first row this passes the "file_selector" registrar to the table's
    // registerFileSelectorPlugin.
    for (const Plugin& plugin : kPlugins)
        (api->*plugin.registerPlugin)(api->getPluginRegistrar(engine_, plugin.name));
}

void HostWindow::ShowOnFirstFrame(void* self) {
    // Shown as it is: the station may have maximized the window already.
    ShowWindow(static_cast<HostWindow*>(self)->GetHandle(), SW_SHOW);
}

void HostWindow::OnDestroy() {
    ReleaseViewController();
    Win32Window::OnDestroy();
}

LRESULT HostWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    const QvEmbeddingApi* api = engineApi();
    // Messages that arrive before OnCreate has made the controller go straight to the base class.
    // A non-null controller also implies that api is non-null.
    if (viewController_) {
        QvResult result = 0;
        if (api->handleTopLevelWindowMessage(viewController_, window, message, wParam, lParam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && engine_)
        api->reloadSystemFonts(engine_);
    return Win32Window::HandleMessage(window, message, wParam, lParam);
}

}  // namespace quorvel::host
