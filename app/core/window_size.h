#pragma once
// The size the main window is given before it is first shown (and restored to later).
#include <QSize>
#include <optional>

namespace quorvel {

inline constexpr QSize kFallbackWindowSize{1280, 760};
inline constexpr QSize kMinimumWindowSize{900, 620};

// The share of the display a restored window takes: visibly smaller than the maximized one.
inline constexpr double kRestoredShare = 0.8;

// 80 % of the display's visible size (work area), else of its full size, never below the
// minimum size; 1280 × 760 when the display could not be asked or reports a size that is
// not positive. The window starts maximized: this is the size it is restored to.
QSize restoreWindowSize(std::optional<QSize> visible, std::optional<QSize> full);

}  // namespace quorvel
