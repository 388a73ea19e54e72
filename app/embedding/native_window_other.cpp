// Outside Windows the station's window is the toolkit's own top-level window: no host frames
// it, and nothing of a host's messages is to be handled.
#include "embedding/native_window.h"

#include <QWidget>

namespace quorvel {

void prepareEmbeddedWindow(QWidget* window) { window->winId(); }

uint32_t monitorDpi(void*) { return 96; }

void bindWindowManagerToHost(EmbeddedView&) {}

bool handleHostWindowMessage(EmbeddedView&, void*, uint32_t, uintptr_t, intptr_t, intptr_t*) { return false; }

}  // namespace quorvel
