#pragma once
// The live view's framing guides painted once into a transparent image and drawn from there:
// their antialiased strokes, the head oval above all, cost more than the preview under them at
// the camera's 30 frames a second, and they change only with the box's size, the guide colour
// and the screen's pixel ratio. Most of the image is transparent: only its pieces that hold a
// stroke (runs of 16-pixel tiles along each band of rows) are blended over the preview. UI thread.
#include <QColor>
#include <QImage>
#include <QRect>
#include <vector>

class QPainter;

namespace quorvel {

class GuideLayer {
public:
    // Draws the guides (FramePainter::paintGuides) of a box of `size` whose top-left corner is
    // the painter's origin, repainting the image first when anything it shows has changed.
    void paint(QPainter& painter, QSize size, QRgb colour, qreal pixelRatio);
    // The pieces of the image drawn, in its pixels (the strokes' reach past the box included).
    const std::vector<QRect>& pieces() const { return m_pieces; }

private:
    void findPieces();

    QImage m_image;  // the box and the strokes that reach past it (FramePainter::kStrokeReach)
    std::vector<QRect> m_pieces;
    QSize m_size;
    QRgb m_colour = 0;
    qreal m_pixelRatio = 0;
};

}  // namespace quorvel
