#pragma once
// The station's theme: its colours (seed 0xFF2D6CDF), the application palette and the style of
// the filled buttons. The app bar and the filled buttons use the primary colour.
#include <QColor>

namespace quorvel {

QColor primaryColor();

// Sets the application's palette and style sheet. UI thread, once QApplication exists.
void applyTheme();

}  // namespace quorvel
