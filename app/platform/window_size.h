#pragma once
// The size the main window is given before it is first shown (and restored to later).
#include <QSize>
#include <optional>

namespace quorvel {

inline constexpr QSize kFallbackWindowSize{1280, 760};
inline constexpr QSize kMinimumWindowSize{900, 620};

// The display's visible size (work area), else its full size; 1280 × 760 when the display
// could not be asked or reports a size that is not positive.
QSize restoreWindowSize(std::optional<QSize> visible, std::optional<QSize> full);

}  // namespace quorvel
