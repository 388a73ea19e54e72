#include "core/window_size.h"

namespace quorvel {

QSize restoreWindowSize(std::optional<QSize> visible, std::optional<QSize> full) {
    const std::optional<QSize> size = visible ? visible : full;
    if (!size || size->width() <= 0 || size->height() <= 0)
        return kFallbackWindowSize;
    const QSize share(int(size->width() * kRestoredShare), int(size->height() * kRestoredShare));
    return share.expandedTo(kMinimumWindowSize);
}

}  // namespace quorvel
