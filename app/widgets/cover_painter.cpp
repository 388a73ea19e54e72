/*
 * Scales an image to fill a box and paints it, cut to that box.
 */
#include "widgets/cover_painter.h"

#include <algorithm>

namespace quorvel {

// The larger ratio wins, so neither side falls short. A 1920 by 1080 image in a 700 by 900 box
// scales by 0.833 to 1600 by 900, giving dx -450 and dy 0.
CoverTransform coverTransform(QSizeF image, QSizeF box) {
    const double scale = std::max(box.width() / image.width(), box.height() / image.height());
    return {scale, (box.width() - image.width() * scale) / 2,
            (box.height() - image.height() * scale) / 2};
}

void CoverPainter::paint(QPainter& painter, QSizeF size) const {
    // A null image has zero size, which coverTransform would divide by.
    if (m_image.isNull())
        return;
    const CoverTransform t = coverTransform(m_image.size(), size);
    painter.save();
    painter.setClipRect(QRectF(QPointF(), size));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QRectF(t.dx, t.dy, m_image.width() * t.scale, m_image.height() * t.scale),
                      m_image);
    painter.restore();
}

}  // namespace quorvel
