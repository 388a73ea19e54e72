#pragma once
// The main window: starts the engine, embeds its view as the only child, registers the
// native plug-ins, shows itself when the engine has drawn its first frame, and lets the
// engine see every message first. Main thread only.
#include "engine_project.h"
#include "win32_window.h"

namespace quorvel::host {

class HostWindow : public Win32Window {
public:
    explicit HostWindow(EngineProject project);
    ~HostWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;
    bool OnCreate() override;
    void OnDestroy() override;

private:
    static void ShowOnFirstFrame(void* self);
    void RegisterPlugins();
    void ReleaseViewController();

    EngineProject project_;
    // Owned; it owns the engine. Both absent before OnCreate and after OnDestroy.
    QvViewController* viewController_ = nullptr;
    QvEngine* engine_ = nullptr;
};

}  // namespace quorvel::host
