#ifndef QUORVEL_EMBEDDING_H
#define QUORVEL_EMBEDDING_H
/*
 * The embedding interface between the host executable and the application module.
 *
 * The module exports one C function, quorvelEmbeddingApi(), that returns a table of plain C
 * operations. The host loads the module at run time and reaches everything through that
 * table, so no C++ type, allocator or runtime crosses the boundary and either side may be
 * built by another compiler. Native handles and message values are carried in integer types
 * of their Windows width (HWND, HMONITOR, UINT, WPARAM, LPARAM, LRESULT on x64), which keeps
 * this header free of <windows.h>.
 *
 * Threading: every operation is called on the thread that called createEngine (the host's
 * main thread); callbacks come back on that thread.
 * Ownership: each object is released only by its own destroy operation; createViewController
 * takes the engine over, also when it fails.
 */
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(QUORVEL_EMBEDDING_BUILD)
#define QUORVEL_EMBEDDING_API __declspec(dllexport)
#else
#define QUORVEL_EMBEDDING_API __declspec(dllimport)
#endif
#else
#define QUORVEL_EMBEDDING_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QvEngine QvEngine;
typedef struct QvViewController QvViewController;
typedef struct QvView QvView;
typedef struct QvPluginRegistrar QvPluginRegistrar;

typedef void* QvNativeWindow; /* HWND */
typedef void* QvMonitor;      /* HMONITOR */
typedef uint32_t QvMessage;   /* UINT */
typedef uintptr_t QvWParam;   /* WPARAM */
typedef intptr_t QvLParam;    /* LPARAM */
typedef intptr_t QvResult;    /* LRESULT */

/* What the engine starts: the three data paths (UTF-16 on Windows, relative paths are taken
 * relative to the host executable's folder), the entry point (UTF-8, "" for the module's
 * default one) with its UTF-8 arguments, and the engine options. */
typedef struct QvEngineProject {
    const wchar_t* assetsPath;
    const wchar_t* icuDataPath;
    const wchar_t* modulePath;
    const char* entryPoint;
    int32_t argumentCount;
    const char* const* arguments;
    uint32_t options; /* no option is defined yet: zero */
} QvEngineProject;

typedef void (*QvFrameCallback)(void* context);

/* The operations, in no particular order of use. A module that is newer than its host may
 * append members; `size` is the size of the table the module fills. */
typedef struct QvEmbeddingApi {
    uint32_t size;

    /* Starts the engine for the project; NULL when it cannot start. */
    QvEngine* (*createEngine)(const QvEngineProject* project);
    /* Releases an engine that no view controller owns; returns nonzero on success. */
    int32_t (*destroyEngine)(QvEngine* engine);

    /* Creates the application's view, width x height physical pixels, as a native window
     * that the host makes a child of its own. Takes the engine over; NULL on failure (the
     * engine is then released too). */
    QvViewController* (*createViewController)(int32_t width, int32_t height, QvEngine* engine);
    /* Releases the view controller and the engine it owns. */
    void (*destroyViewController)(QvViewController* controller);
    QvView* (*getView)(QvViewController* controller);
    QvNativeWindow (*getViewNativeWindow)(QvView* view);
    /* Schedules a frame of the view. */
    void (*forceRedraw)(QvViewController* controller);
    /* Offers one message of the host's top-level window to the engine before the host
     * handles it. Returns nonzero when the engine consumed it; *result is then the value the
     * window procedure returns. */
    int32_t (*handleTopLevelWindowMessage)(QvViewController* controller, QvNativeWindow window,
                                           QvMessage message, QvWParam wParam, QvLParam lParam,
                                           QvResult* result);

    /* Runs callback(context) once, after the next frame of the view has been drawn. */
    void (*setNextFrameCallback)(QvEngine* engine, QvFrameCallback callback, void* context);
    /* The engine rereads the installed fonts. */
    void (*reloadSystemFonts)(QvEngine* engine);
    /* The registrar a plug-in registers itself with; owned by the engine. */
    QvPluginRegistrar* (*getPluginRegistrar)(QvEngine* engine, const char* pluginName);

    /* The DPI of a monitor (96 when it cannot be told). Needs no engine. */
    uint32_t (*dpiForMonitor)(QvMonitor monitor);
    /* The engine's output follows standard output and error after they were reopened. */
    void (*resyncOutputStreams)(void);

    /* The native halves of the platform services, each registered once with its registrar. */
    void (*registerFileSelectorPlugin)(QvPluginRegistrar* registrar);
    void (*registerTextToSpeechPlugin)(QvPluginRegistrar* registrar);
    void (*registerPermissionPlugin)(QvPluginRegistrar* registrar);
    void (*registerScreenInfoPlugin)(QvPluginRegistrar* registrar);
    void (*registerSharePlugin)(QvPluginRegistrar* registrar);
    void (*registerUrlLauncherPlugin)(QvPluginRegistrar* registrar);
    void (*registerWindowManagerPlugin)(QvPluginRegistrar* registrar);
} QvEmbeddingApi;

/* The module's one embedding export. The table lives as long as the module is loaded. */
QUORVEL_EMBEDDING_API const QvEmbeddingApi* quorvelEmbeddingApi(void);

#define QUORVEL_EMBEDDING_SYMBOL "quorvelEmbeddingApi"

#ifdef __cplusplus
}
#endif

#endif /* QUORVEL_EMBEDDING_H */
