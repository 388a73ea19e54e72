// The application module's embedding interface: the C table the host executable reaches the
// engine through, each operation handed to the engine, its view or the platform layer.
#include <iostream>

#include "embedding/embedded_engine.h"
#include "embedding/embedded_view.h"
#include "embedding/quorvel_embedding.h"
#include "embedding/native_window.h"

using namespace quorvel;

namespace {

EmbeddedEngine* engineOf(QvEngine* engine) { return reinterpret_cast<EmbeddedEngine*>(engine); }
EmbeddedView* viewOf(QvViewController* controller) { return reinterpret_cast<EmbeddedView*>(controller); }
PluginRegistrar* registrarOf(QvPluginRegistrar* registrar) { return reinterpret_cast<PluginRegistrar*>(registrar); }

QvEngine* createEngine(const QvEngineProject* project) {
    return project ? reinterpret_cast<QvEngine*>(EmbeddedEngine::create(*project).release()) : nullptr;
}

int32_t destroyEngine(QvEngine* engine) {
    delete engineOf(engine);
    return 1;
}

QvViewController* createViewController(int32_t width, int32_t height, QvEngine* engine) {
    std::unique_ptr<EmbeddedEngine> owned(engineOf(engine));
    if (!owned || width <= 0 || height <= 0)
        return nullptr;
    return reinterpret_cast<QvViewController*>(new EmbeddedView(width, height, std::move(owned)));
}

void destroyViewController(QvViewController* controller) { delete viewOf(controller); }

// The view controller is its own view: one view per engine.
QvView* getView(QvViewController* controller) { return reinterpret_cast<QvView*>(controller); }

QvNativeWindow getViewNativeWindow(QvView* view) {
    return reinterpret_cast<QvNativeWindow>(reinterpret_cast<EmbeddedView*>(view)->nativeWindow());
}

void forceRedraw(QvViewController* controller) { viewOf(controller)->forceRedraw(); }

int32_t handleTopLevelWindowMessage(QvViewController* controller, QvNativeWindow window, QvMessage message,
                                    QvWParam wParam, QvLParam lParam, QvResult* result) {
    return handleHostWindowMessage(*viewOf(controller), window, message, wParam, lParam, result) ? 1 : 0;
}

void setNextFrameCallback(QvEngine* engine, QvFrameCallback callback, void* context) {
    if (EmbeddedView* view = engineOf(engine)->view())
        view->setNextFrameCallback([callback, context] { callback(context); });
}

void reloadSystemFonts(QvEngine* engine) { engineOf(engine)->reloadSystemFonts(); }

QvPluginRegistrar* getPluginRegistrar(QvEngine* engine, const char* pluginName) {
    return reinterpret_cast<QvPluginRegistrar*>(engineOf(engine)->registrar(pluginName));
}

uint32_t dpiForMonitor(QvMonitor monitor) { return monitorDpi(monitor); }

// The C streams are shared with the host through the C runtime; the C++ streams of this
// module follow them again.
void resyncOutputStreams() { std::ios::sync_with_stdio(true); }

// -- the native halves of the platform services, in the host's order ---------------------------

// File dialogs are the system's own through the toolkit, on the single-threaded apartment
// the host opened: nothing to set up.
void registerFileSelectorPlugin(QvPluginRegistrar*) {}

// The voice prompts' service is made with the station's services when the engine starts; it
// makes the platform's speech engine (the system's voices on Windows) on its first prompt.
void registerTextToSpeechPlugin(QvPluginRegistrar*) {}

// A desktop grants the camera and the files without asking: nothing to set up.
void registerPermissionPlugin(QvPluginRegistrar*) {}

// Screens come and go with the system's displays through the toolkit: nothing to set up.
void registerScreenInfoPlugin(QvPluginRegistrar*) {}

// Sharing hands files to the shell: nothing to set up.
void registerSharePlugin(QvPluginRegistrar*) {}

// Addresses open in the default handler through the shell: nothing to set up.
void registerUrlLauncherPlugin(QvPluginRegistrar*) {}

// The frameless main window is the host's top-level window.
void registerWindowManagerPlugin(QvPluginRegistrar* registrar) {
    if (EmbeddedView* view = registrarOf(registrar)->view)
        bindWindowManagerToHost(*view);
}

const QvEmbeddingApi kApi = {
    sizeof(QvEmbeddingApi),
    createEngine,
    destroyEngine,
    createViewController,
    destroyViewController,
    getView,
    getViewNativeWindow,
    forceRedraw,
    handleTopLevelWindowMessage,
    setNextFrameCallback,
    reloadSystemFonts,
    getPluginRegistrar,
    dpiForMonitor,
    resyncOutputStreams,
    registerFileSelectorPlugin,
    registerTextToSpeechPlugin,
    registerPermissionPlugin,
    registerScreenInfoPlugin,
    registerSharePlugin,
    registerUrlLauncherPlugin,
    registerWindowManagerPlugin,
};

}  // namespace

extern "C" QUORVEL_EMBEDDING_API const QvEmbeddingApi* quorvelEmbeddingApi(void) { return &kApi; }
