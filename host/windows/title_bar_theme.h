#pragma once
// The system title bar follows the user's app theme (light or dark). Main thread.
#include <windows.h>

namespace quorvel::host {

// Dark title bar when the user's apps use the dark theme, light otherwise; unchanged when the
// setting cannot be read.
void applyTitleBarTheme(HWND window);

}  // namespace quorvel::host
