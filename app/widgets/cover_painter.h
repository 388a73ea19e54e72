#pragma once
// The live preview's two painted layers. Both paint into a W × H box that has the ID photo's
// 7:9 proportions; they hold nothing but their inputs and are cheap to make per paint.
#include <QImage>
#include <QPainter>
#include <QSizeF>

namespace quorvel {

// Scale and offset that make an image cover a box, centred, the overflow cut off.
struct CoverTransform {
    double scale = 1;
    double dx = 0;
    double dy = 0;
    QPointF map(QPointF p) const { return {p.x() * scale + dx, p.y() * scale + dy}; }
};
CoverTransform coverTransform(QSizeF image, QSizeF box);

// Draws the preview image covering the box; nothing before the first frame.
class CoverPainter {
public:
    explicit CoverPainter(const QImage& image) : m_image(image) {}
    void paint(QPainter& painter, QSizeF size) const;

private:
    const QImage& m_image;
};

}  // namespace quorvel
