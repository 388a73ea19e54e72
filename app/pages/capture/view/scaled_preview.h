#pragma once
// The live preview scaled once to the size the live view shows it at, placed as CoverPainter
// places it (the box covered, centred) and mirrored when the view is a mirror, then drawn at
// one image pixel per screen pixel. Qt's smooth scaling of the whole camera picture inside the
// paint, at every frame, was the largest cost of an idle station's UI thread; OpenCV's
// bilinear resize makes the same picture in a fraction of that time. A repaint without a new
// frame (a face outline, a status) draws the scaled picture it has. UI thread.
#include <QImage>

class QPainter;

namespace quorvel {

class ScaledPreview {
public:
    // Draws `preview` (RGB32) over a box of `size` whose top-left corner is the painter's
    // origin, clipped to the box. A null preview draws nothing.
    void paint(QPainter& painter, const QImage& preview, QSize size, bool mirrored, qreal pixelRatio);

private:
    QImage m_scaled;
    qint64 m_key = 0;  // the preview's QImage::cacheKey
    QSize m_size;
    bool m_mirrored = false;
    qreal m_pixelRatio = 0;
    QPointF m_at;  // where the scaled picture's top-left corner goes in the box
};

}  // namespace quorvel
