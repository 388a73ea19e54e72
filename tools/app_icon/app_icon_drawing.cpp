#include "app_icon_drawing.h"

#include <QPainter>
#include <QPainterPath>

QImage drawAppIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is made on a 256-unit square.
    painter.scale(size / 256.0, size / 256.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x2D, 0x6C, 0xDF));
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);

    // The ID photo: a white 7:9 card with the portrait in the station's blue.
    const QRectF card(128 - 70, 128 - 90, 140, 180);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 14, 14);
    painter.setBrush(QColor(0x2D, 0x6C, 0xDF));
    painter.drawEllipse(QPointF(128, 104), 30, 34);
    QPainterPath shoulders;
    shoulders.moveTo(card.left() + 22, card.bottom());
    shoulders.cubicTo(card.left() + 22, 150, 100, 144, 128, 144);
    shoulders.cubicTo(156, 144, card.right() - 22, 150, card.right() - 22, card.bottom());
    shoulders.closeSubpath();
    painter.drawPath(shoulders);

    // The framing guides' corners around the card, in green as when a face passes.
    QPen guide(QColor(0x3D, 0xDC, 0x84), 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(guide);
    painter.setBrush(Qt::NoBrush);
    const QRectF frame = card.adjusted(-22, -22, 22, 22);
    const qreal arm = 34;
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft()};
    for (const QPointF& corner : corners) {
        const qreal dx = corner.x() < 128 ? arm : -arm;
        const qreal dy = corner.y() < 128 ? arm : -arm;
        const QPointF path[] = {corner + QPointF(0, dy), corner, corner + QPointF(dx, 0)};
        painter.drawPolyline(path, 3);
    }
    return image;
}
