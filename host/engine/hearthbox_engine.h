/* The user-interface engine as the desktop host sees it: a C interface, so
 * that the host (plain C++ with the platform's own API) and the engine (the
 * Qt application library, or the host tests' stand-in) are built apart.
 *
 * Handles are opaque. Native handles are the platform's window and monitor
 * handles (HWND and HMONITOR on Windows); on other systems the view is a
 * top-level window of its own and its native handle is only an identity. */
#ifndef HEARTHBOX_ENGINE_H
#define HEARTHBOX_ENGINE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#if defined(HB_ENGINE_BUILDING)
#define HB_ENGINE_API __declspec(dllexport)
#elif defined(HB_ENGINE_STATIC)
#define HB_ENGINE_API
#else
#define HB_ENGINE_API __declspec(dllimport)
#endif
#else
#define HB_ENGINE_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HbEngineState *HbEngineRef;
typedef struct HbViewControllerState *HbViewControllerRef;
typedef struct HbViewState *HbViewRef;
typedef struct HbPluginRegistrarState *HbPluginRegistrarRef;

/* What the engine runs: paths relative to the executable's folder (the
 * "data" folder and the files inside it), the entry point (NULL for the
 * default) and the entry point's arguments (UTF-8). */
typedef struct {
    const char *assets_path;
    const char *icu_data_path;
    const char *aot_library_path;
    const char *entrypoint;
    int entrypoint_argc;
    const char **entrypoint_argv;
} HbEngineProperties;

/* An engine for the project, or NULL. */
HB_ENGINE_API HbEngineRef HbEngineCreate(const HbEngineProperties *properties);
/* Destroys an engine that was not handed to a view controller. */
HB_ENGINE_API void HbEngineDestroy(HbEngineRef engine);

/* A view of width x height physical pixels on the engine, which the
 * controller then owns (also when the creation fails: the engine is gone);
 * NULL when the view cannot be made. */
HB_ENGINE_API HbViewControllerRef HbViewControllerCreate(int width, int height, HbEngineRef engine);
/* Destroys the view and its engine. */
HB_ENGINE_API void HbViewControllerDestroy(HbViewControllerRef controller);
HB_ENGINE_API HbEngineRef HbViewControllerGetEngine(HbViewControllerRef controller);
HB_ENGINE_API HbViewRef HbViewControllerGetView(HbViewControllerRef controller);
/* Asks for a frame even when nothing changed. */
HB_ENGINE_API void HbViewControllerForceRedraw(HbViewControllerRef controller);
/* Offers a message of the host's top-level window to the engine first: true
 * when the engine consumed it (its result in *result). */
HB_ENGINE_API bool HbViewControllerHandleTopLevelWindowProc(HbViewControllerRef controller, void *window,
                                                            unsigned message, uintptr_t wparam,
                                                            intptr_t lparam, intptr_t *result);

/* The view's native window (HWND on Windows). */
HB_ENGINE_API void *HbViewGetNativeWindow(HbViewRef view);
/* Shows the view as a window of its own: for hosts that frame no window. */
HB_ENGINE_API void HbViewShowWindow(HbViewRef view);

/* The registrar that a plug-in named so registers itself with. */
HB_ENGINE_API HbPluginRegistrarRef HbEngineGetPluginRegistrar(HbEngineRef engine, const char *plugin_name);
/* Runs callback(user_data) once, after the next frame has been drawn. */
HB_ENGINE_API void HbEngineSetNextFrameCallback(HbEngineRef engine, void (*callback)(void *), void *user_data);
HB_ENGINE_API void HbEngineReloadSystemFonts(HbEngineRef engine);
/* Runs the engine's own event loop until its last window closes, and gives
 * the exit code: for hosts without a message loop of their own. */
HB_ENGINE_API int HbEngineRunLoop(HbEngineRef engine);

/* The DPI of a monitor (96 when unknown). */
HB_ENGINE_API unsigned HbGetDpiForMonitor(void *monitor);
/* Resynchronises the engine's output streams after the host reopened the
 * standard streams on a console. */
HB_ENGINE_API void HbEngineResyncOutputStreams(void);

#ifdef __cplusplus
}
#endif

#endif
