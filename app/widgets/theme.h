#pragma once
// The station's theme: its colours (seed 0xFF2D6CDF), the application palette, the style of
// the filled buttons and, on Windows, the fonts. The app bar and the filled buttons use the
// primary colour.
#include <QColor>

namespace quorvel {

QColor primaryColor();

// Sets the application's palette, style sheet and (on Windows) font list. UI thread, once
// QApplication exists.
void applyTheme();

}  // namespace quorvel
