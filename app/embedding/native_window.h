#pragma once
// The native side of the embedded view: what a host's window needs of the station's window on
// this operating system. UI thread.
#include <QtGlobal>
#include <cstdint>

class QWidget;

namespace quorvel {

class EmbeddedView;

// Makes window a native window that a host can take as the child of its own top-level window.
void prepareEmbeddedWindow(QWidget* window);

// The DPI of a monitor handle (96 when it cannot be told).
uint32_t monitorDpi(void* monitor);

// Binds the window manager to the host's top-level window around view: the frameless window
// the station's title bar moves, resizes, maximizes and closes.
void bindWindowManagerToHost(EmbeddedView& view);

// Offers one message of the host's top-level window: true when it was handled, with the
// window procedure's result in *result.
bool handleHostWindowMessage(EmbeddedView& view, void* window, uint32_t message, uintptr_t wParam,
                             intptr_t lParam, intptr_t* result);

}  // namespace quorvel
