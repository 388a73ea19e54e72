#include "pages/capture/view/guide_layer.h"

#include <QPainter>

#include "pages/capture/view/frame_painter.h"

namespace quorvel {

void GuideLayer::paint(QPainter& painter, QSize size, QRgb colour, qreal pixelRatio) {
    const int reach = FramePainter::kStrokeReach;
    if (m_image.isNull() || size != m_size || colour != m_colour || pixelRatio != m_pixelRatio) {
        const QSize covered = size + QSize(2 * reach, 2 * reach);
        m_image = QImage(covered * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        m_image.setDevicePixelRatio(pixelRatio);
        m_image.fill(Qt::transparent);
        QPainter layer(&m_image);
        layer.translate(reach, reach);
        FramePainter::paintGuides(layer, size, QColor::fromRgba(colour));
        m_size = size;
        m_colour = colour;
        m_pixelRatio = pixelRatio;
    }
    painter.drawImage(QPointF(-reach, -reach), m_image);
}

}  // namespace quorvel
