// A stand-in for the application module, for testing the host under Wine: it implements the
// embedding interface with a plain Win32 child window and writes every call it receives, and
// what it observes of the host, to the log file named by QV_STUB_LOG, one line each.
//
// QV_STUB_FAIL=engine|view     makes createEngine or createViewController fail.
// QV_STUB_EARLY_FRAME=1        draws a frame while the view is created, before any callback.
// QV_STUB_MAXIMIZE=1           maximizes the host's window before its first frame, as the
//                              station's show action does.
// QV_STUB_SCENARIO=messages    after the first frame: resizes, activates, changes fonts, the
//                              monitor DPI and the app theme, then closes. Without it the stub
//                              just closes.
#include <windows.h>

#include <dwmapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "quorvel_embedding.h"

namespace {

// -- the log ---------------------------------------------------------------------------------

std::string environment(const char* name) {
    // An unset variable gives a null pointer, which must not reach std::string; unset and empty
    // therefore look the same to callers.
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The file is opened and closed for each line, so what was logged is kept even if the process ends
// abruptly. Binary append mode preserves earlier lines and leaves "\n" untranslated. Without
// QV_STUB_LOG nothing is written.
void logLine(const std::string& line) {
    const std::string path = environment("QV_STUB_LOG");
    if (path.empty())
        return;
    if (FILE* file = std::fopen(path.c_str(), "ab")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// Null and empty text both give an empty string; otherwise the converted length includes the
// terminator, which is cut off.
std::string utf8(const wchar_t* text) {
    if (!text || !*text)
        return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), bytes, nullptr, nullptr);
    out.resize(out.size() - 1);
    return out;
}

// Hex keeps bytes outside ASCII, spaces and line breaks from disturbing the one-line format: "A b"
// is logged as 412062. An empty string is shown as "-" so that the field is still there to see.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out.empty() ? "-" : out;
}

// Written as left, top, width and height: a rectangle from 40,30 to 1040,830 gives "40 30 1000
// 800".
std::string rectText(const RECT& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
           " " + std::to_string(r.bottom - r.top);
}

// -- observing the host's title-bar theme ------------------------------------------------------
// The host's import of DwmSetWindowAttribute is pointed at a logger while this module is loaded.

using DwmSetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
DwmSetAttribute realDwmSetAttribute = nullptr;

// The value is read only when its size is that of a BOOL; any other size is logged as 4294967295.
// The call is then passed on, so the host gets the real function's result.
HRESULT WINAPI loggedDwmSetAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    const DWORD shown = size == sizeof(BOOL) ? static_cast<DWORD>(*static_cast<const BOOL*>(value)) : 0xffffffff;
    logLine("dwmSetWindowAttribute " + std::to_string(attribute) + " " + std::to_string(shown) + " size=" +
            std::to_string(size));
    return realDwmSetAttribute ? realDwmSetAttribute(window, attribute, value, size) : S_OK;
}

// Called from DllMain on attach, so only calls the host makes after loading this module are
// logged. The real address is fetched first, because it is both what the search compares with and
// what the logger forwards to.
void hookHostImport() {
    HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    realDwmSetAttribute = reinterpret_cast<DwmSetAttribute>(
        reinterpret_cast<void*>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
    // A null name gives the executable of the process, which is the host, not this module.
    auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return;
    // The descriptor list ends at an entry without a name and each thunk array at a zero. Once the
    // host is loaded, FirstThunk holds resolved addresses, so the import is found by comparing
    // addresses and no name lookup is needed.
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); entry->Name; ++entry) {
        for (auto* thunk = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk); thunk->u1.Function; ++thunk) {
            if (reinterpret_cast<void*>(thunk->u1.Function) != reinterpret_cast<void*>(realDwmSetAttribute))
                continue;
            DWORD old = 0;
            // The import table may be mapped read-only, so the slot is made writable for the store
            // and then given its former protection back.
            VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), PAGE_READWRITE, &old);
            thunk->u1.Function = reinterpret_cast<ULONG_PTR>(&loggedDwmSetAttribute);
            VirtualProtect(&thunk->u1.Function, sizeof(thunk->u1.Function), old, &old);
        }
    }
}

// -- the engine and its view ---------------------------------------------------------------------

constexpr wchar_t kViewClass[] = L"QuorvelStubView";
// These are posted to the stub's own windows, so the work is done from the host's message loop and
// not inside an API call. Values from WM_APP up do not collide with system messages.
constexpr UINT kDrawFrame = WM_APP + 1;
constexpr UINT kRunScenario = WM_APP + 2;
constexpr UINT kLoopProbe = WM_APP + 3;
constexpr wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// One object stands for the engine, the view controller and the view: the API functions cast the
// same pointer to each handle type. Destroying the controller therefore frees the engine as well.
struct Engine {
    QvFrameCallback callback = nullptr;
    void* callbackContext = nullptr;
    int frames = 0;
    bool scenarioStarted = false;
    HWND view = nullptr;
    HWND parking = nullptr;
};
// Window procedures get no engine pointer and go through this global. It is set by createEngine
// and cleared by destroyEngine, so the code supports one live engine at a time.
Engine* theEngine = nullptr;
// Class name and instance are kept outside Engine because DllMain reads them at unload, when the
// engine may already be deleted.
std::wstring hostClass;
HINSTANCE hostInstance = nullptr;

// The root is found by climbing the parents, so it is the parking window until the view is given
// another parent, and the window that holds the view after that.
HWND hostWindow() { return theEngine && theEngine->view ? GetAncestor(theEngine->view, GA_ROOT) : nullptr; }

void logHostState(const char* what) {
    HWND host = hostWindow();
    logLine(std::string(what) + " hostVisible=" + (host && IsWindowVisible(host) ? "1" : "0"));
}

// SendMessageW returns only after the host's window procedure has handled the message, so each log
// line that follows shows the host's reaction.
void runScenario() {
    HWND host = hostWindow();
    if (environment("QV_STUB_SCENARIO") == "messages") {
        SetWindowPos(host, nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client{};
        GetClientRect(host, &client);
        RECT child{};
        GetWindowRect(theEngine->view, &child);
        // The view's rectangle is in screen coordinates; mapping its two corners into the host's
        // client area makes it comparable with the client rectangle logged beside it.
        MapWindowPoints(HWND_DESKTOP, host, reinterpret_cast<POINT*>(&child), 2);
        logLine("resized client " + rectText(client) + " child " + rectText(child));

        // Focus is first put on the host itself, so the two lines show whether handling
        // WM_ACTIVATE moves it to the view.
        SetFocus(host);
        logLine(std::string("focus before activate view=") + (GetFocus() == theEngine->view ? "1" : "0"));
        SendMessageW(host, WM_ACTIVATE, WA_ACTIVE, 0);
        logLine(std::string("focus after activate view=") + (GetFocus() == theEngine->view ? "1" : "0"));

        SendMessageW(host, WM_FONTCHANGE, 0, 0);

        // As when the window is dragged onto a monitor of another DPI.
        RECT suggested{40, 30, 40 + 1000, 30 + 800};
        // 120 DPI is a scale of 125 percent. A host that adopts the suggested rectangle is logged
        // as "40 30 1000 800".
        SendMessageW(host, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
        RECT moved{};
        GetWindowRect(host, &moved);
        logLine("dpi changed window " + rectText(moved));

        // The setting is written before the message is sent, so a host that reads it again on
        // receipt finds the light theme. A title-bar change made through the hooked import then
        // appears in the log.
        DWORD light = 1;
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", REG_DWORD, &light, sizeof(light));
        SendMessageW(host, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    }
    logLine("close");
    // Posted, not sent, so that runScenario and the view procedure that called it have returned
    // before the host acts on the close.
    PostMessageW(host, WM_CLOSE, 0, 0);
}

void drawFrame() {
    ++theEngine->frames;
    InvalidateRect(theEngine->view, nullptr, FALSE);
    logHostState(("frame " + std::to_string(theEngine->frames)).c_str());
    if (!theEngine->callback)
        return;
    HWND host = hostWindow();
    if (environment("QV_STUB_MAXIMIZE") == "1")
        ShowWindow(host, SW_MAXIMIZE);
    const QvFrameCallback callback = theEngine->callback;
    theEngine->callback = nullptr;
    callback(theEngine->callbackContext);
    logHostState("after callback");
    logLine(std::string("shown maximized=") + (IsZoomed(host) ? "1" : "0"));
    RECT frame{};
    GetWindowRect(host, &frame);
    logLine("window " + rectText(frame));
    wchar_t name[64] = {};
    GetClassNameW(host, name, 64);
    hostClass = name;
    hostInstance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(host, GWLP_HINSTANCE));
    if (!theEngine->scenarioStarted) {
        theEngine->scenarioStarted = true;
        PostMessageW(theEngine->view, kRunScenario, 0, 0);
    }
}

// The parking window and the view share this class, so the loop probe posted to the parking window
// is handled here too.
LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kDrawFrame:
        drawFrame();
        return 0;
    case kRunScenario:
        runScenario();
        return 0;
    case kLoopProbe:
        logLine("message loop running");
        return 0;
    // BeginPaint validates the dirty region; without it Windows would keep sending WM_PAINT.
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        EndPaint(window, &paint);
        return 0;
    }
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

QvEngine* createEngine(const QvEngineProject* project) {
    std::string apartment = "none";
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    // The query fails when COM is not initialized for the thread, which leaves "none". Both
    // single-threaded kinds are logged as "sta" and whatever else succeeds as "mta".
    if (SUCCEEDED(CoGetApartmentType(&type, &qualifier)))
        apartment = type == APTTYPE_MAINSTA || type == APTTYPE_STA ? "sta" : "mta";
    logLine("createEngine assets=" + utf8(project->assetsPath) + " icu=" + utf8(project->icuDataPath) +
            " module=" + utf8(project->modulePath) + " entry=" + hex(project->entryPoint) +
            " options=" + std::to_string(project->options) + " apartment=" + apartment);
    // Arguments are logged as hex, so a test can compare the exact bytes the host passed.
    for (int i = 0; i < project->argumentCount; ++i)
        logLine("argument " + std::to_string(i) + " " + hex(project->arguments[i]));
    logLine("arguments " + std::to_string(project->argumentCount));
    // The lookup relies on this module being loaded as app.dll. createViewController uses the same
    // instance, so that it finds the class registered here.
    HINSTANCE instance = GetModuleHandleW(L"app.dll");
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = viewProc;
    viewClass.hInstance = instance;
    viewClass.lpszClassName = kViewClass;
    RegisterClassW(&viewClass);
    // The view waits here, hidden, until the host embeds it.
    HWND parking = CreateWindowExW(0, kViewClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance, nullptr);
    // Handled only if the host goes on to run a message loop.
    PostMessageW(parking, kLoopProbe, 0, 0);
    // The failure comes after the probe message is posted, so a host that keeps pumping messages
    // despite the null result gives itself away with "message loop running".
    if (environment("QV_STUB_FAIL") == "engine")
        return nullptr;
    theEngine = new Engine;
    theEngine->parking = parking;
    return reinterpret_cast<QvEngine*>(theEngine);
}

// Also reached through destroyViewController and through a failed createViewController, so its log
// line does not prove that the host called it directly.
int32_t destroyEngine(QvEngine* engine) {
    logLine("destroyEngine");
    delete reinterpret_cast<Engine*>(engine);
    theEngine = nullptr;
    return 1;
}

// On failure the engine is destroyed here before null is returned, so the caller must not destroy
// it again.
QvViewController* createViewController(int32_t width, int32_t height, QvEngine* engine) {
    logLine("createViewController " + std::to_string(width) + " " + std::to_string(height));
    if (environment("QV_STUB_FAIL") == "view") {
        destroyEngine(engine);
        return nullptr;
    }
    Engine* self = reinterpret_cast<Engine*>(engine);
    // The view has the visible style but its parent is hidden, so it does not appear until it is
    // moved into a visible window.
    self->view = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, self->parking,
                                 nullptr, GetModuleHandleW(L"app.dll"), nullptr);
    // The host's top-level windows of this thread, seen before the view is embedded.
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (std::wstring(name) != kViewClass)
                logLine("top-level " + utf8(name) + " visible=" + (IsWindowVisible(window) ? "1" : "0"));
            return TRUE;
        },
        0);
    // The view still sits in the parking window at this point, so this frame is logged with
    // hostVisible=0.
    if (environment("QV_STUB_EARLY_FRAME") == "1")
        drawFrame();
    return reinterpret_cast<QvViewController*>(engine);
}

// The windows go first, because their handles are stored in the engine that the last call deletes.
// The host must not use the engine pointer after this.
void destroyViewController(QvViewController* controller) {
    logLine("destroyViewController");
    Engine* self = reinterpret_cast<Engine*>(controller);
    DestroyWindow(self->view);
    DestroyWindow(self->parking);
    destroyEngine(reinterpret_cast<QvEngine*>(controller));
}

QvView* getView(QvViewController* controller) { return reinterpret_cast<QvView*>(controller); }

QvNativeWindow getViewNativeWindow(QvView* view) { return reinterpret_cast<Engine*>(view)->view; }

// The frame is only posted, so this returns before anything is drawn and a callback registered
// right afterwards still catches it.
void forceRedraw(QvViewController* controller) {
    logLine("forceRedraw");
    PostMessageW(reinterpret_cast<Engine*>(controller)->view, kDrawFrame, 0, 0);
}

// Logs the listed messages when the host forwards them, WM_CLOSE for instance as "message 0x0010".
// It returns 0 for every message and leaves the result untouched.
int32_t handleTopLevelWindowMessage(QvViewController*, QvNativeWindow, QvMessage message, QvWParam, QvLParam,
                                    QvResult*) {
    switch (message) {
    case WM_SIZE:
    case WM_ACTIVATE:
    case WM_FONTCHANGE:
    case WM_CLOSE:
    case WM_DWMCOLORIZATIONCOLORCHANGED: {
        char text[32];
        std::snprintf(text, sizeof(text), "message 0x%04x", message);
        logLine(text);
        break;
    }
    default:
        break;
    }
    return 0;
}

// Only one callback is held: a second call before the next frame replaces the first. The context
// is handed back to the callback as given.
void setNextFrameCallback(QvEngine* engine, QvFrameCallback callback, void* context) {
    logLine("setNextFrameCallback");
    reinterpret_cast<Engine*>(engine)->callback = callback;
    reinterpret_cast<Engine*>(engine)->callbackContext = context;
}

void reloadSystemFonts(QvEngine*) { logLine("reloadSystemFonts"); }

struct Registrar {
    std::string name;
};

// Each call allocates a registrar that logRegistration deletes, so one registrar serves exactly
// one plugin registration.
QvPluginRegistrar* getPluginRegistrar(QvEngine*, const char* name) {
    return reinterpret_cast<QvPluginRegistrar*>(new Registrar{name});
}

// The monitor argument affects only the log; the answer is the same DPI for all monitors.
uint32_t dpiForMonitor(QvMonitor monitor) {
    // The system DPI is what Wine's LogPixels sets; the host is DPI-aware through its manifest.
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    logLine("dpiForMonitor " + std::string(monitor ? "monitor" : "none") + " " + std::to_string(dpi));
    return static_cast<uint32_t>(dpi);
}

void resyncOutputStreams() { logLine("resyncOutputStreams"); }

// Takes ownership of the registrar and frees it after logging the name it was requested under. A
// null registrar is logged as "none", and deleting null does nothing.
void logRegistration(QvPluginRegistrar* registrar, const char* plugin) {
    auto* r = reinterpret_cast<Registrar*>(registrar);
    logLine(std::string("register ") + plugin + " registrar=" + (r ? r->name : "none"));
    delete r;
}

// The table is filled by position, so the entries must stay in the order in which QvEmbeddingApi
// declares its members, with its size first. The lambdas capture nothing and so convert to plain
// function pointers; each supplies the plugin name for the log.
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
    [](QvPluginRegistrar* r) { logRegistration(r, "file_selector"); },
    [](QvPluginRegistrar* r) { logRegistration(r, "text_to_speech"); },
    [](QvPluginRegistrar* r) { logRegistration(r, "permissions"); },
    [](QvPluginRegistrar* r) { logRegistration(r, "screen_info"); },
    [](QvPluginRegistrar* r) { logRegistration(r, "share"); },
    [](QvPluginRegistrar* r) { logRegistration(r, "url_launcher"); },
    [](QvPluginRegistrar* r) { logRegistration(r, "window_manager"); },
};

}  // namespace

// The table is static, so the pointer is valid only while this module stays loaded.
extern "C" QUORVEL_EMBEDDING_API const QvEmbeddingApi* quorvelEmbeddingApi(void) { return &kApi; }

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        logLine("loaded");
        hookHostImport();
    } else if (reason == DLL_PROCESS_DETACH && !hostClass.empty()) {
        WNDCLASSW info{};
        // Logged only if a frame with a callback ran, since that is where hostClass is filled. "1"
        // means the host's class is still registered when this module goes away.
        logLine(std::string("unloading classRegistered=") +
                (GetClassInfoW(hostInstance, hostClass.c_str(), &info) ? "1" : "0"));
    }
    return TRUE;
}
