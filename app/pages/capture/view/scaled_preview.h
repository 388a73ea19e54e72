#pragma once
// The live preview over the live view's box, placed as CoverPainter places it (the box
// covered, centred) and mirrored when the view is a mirror, drawn at one image pixel per
// screen pixel. The camera's thread makes the preview at the box's size already (camera_frame.h):
// such a preview is drawn as it is. One made for another shape (the frames still under way
// when the box is resized) is scaled here once, with OpenCV's bilinear resize (Qt's smooth
// scaling of the whole picture inside the paint was the largest cost of an idle station's UI
// thread), and a repaint without a new frame draws the picture it has. UI thread.
#include <QImage>

#include "camera/camera_frame.h"

class QPainter;

namespace quorvel {

class ScaledPreview {
public:
    // Draws `preview` (RGB32), made for `made`, over a box of `size` whose top-left corner is
    // the painter's origin, clipped to the box. A null preview draws nothing.
    void paint(QPainter& painter, const QImage& preview, const PreviewShape& made, QSize size, bool mirrored,
               qreal pixelRatio);

private:
    QImage m_scaled;
    qint64 m_key = 0;  // the preview's QImage::cacheKey
    QSize m_size;
    bool m_mirrored = false;
    qreal m_pixelRatio = 0;
    QPointF m_at;  // where the scaled picture's top-left corner goes in the box
};

}  // namespace quorvel
