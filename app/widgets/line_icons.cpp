#include "widgets/line_icons.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QPixmap>

namespace quorvel {

namespace {

// The picture frame with a mountain and a sun: the photo the broken symbol tears apart.
void paintPicture(QPainter& painter, const QRectF& frame, qreal s) {
    painter.drawRoundedRect(frame, s * 0.06, s * 0.06);
    const QPointF mountain[] = {
        {frame.left(), frame.bottom() - frame.height() * 0.2},
        {frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.45},
        {frame.left() + frame.width() * 0.6, frame.top() + frame.height() * 0.7},
        {frame.left() + frame.width() * 0.75, frame.top() + frame.height() * 0.55},
        {frame.right(), frame.bottom() - frame.height() * 0.25}};
    painter.drawPolyline(mountain, std::size(mountain));
    painter.drawEllipse(
        QPointF(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.28), s * 0.06,
        s * 0.06);
}

void paintBrokenImage(QPainter& painter, const QRectF& b, qreal s) {
    const QRectF frame = b.adjusted(s * 0.14, s * 0.18, -s * 0.14, -s * 0.18);
    // The tear runs in a zigzag from the top edge to the bottom edge; each half is drawn on
    // its own side of it, moved apart.
    QPainterPath tear;
    tear.moveTo(frame.left() + frame.width() * 0.58, b.top());
    tear.lineTo(frame.left() + frame.width() * 0.42, frame.top() + frame.height() * 0.35);
    tear.lineTo(frame.left() + frame.width() * 0.6, frame.top() + frame.height() * 0.62);
    tear.lineTo(frame.left() + frame.width() * 0.44, b.bottom());
    QPainterPath left = tear;
    left.lineTo(b.bottomLeft());
    left.lineTo(b.topLeft());
    left.closeSubpath();
    QPainterPath right = tear;
    right.lineTo(b.bottomRight());
    right.lineTo(b.topRight());
    right.closeSubpath();
    const qreal gap = s * 0.05;
    for (const auto& [side, shift] :
         {std::pair{left, QPointF(-gap, gap)}, std::pair{right, QPointF(gap, -gap)}}) {
        painter.save();
        painter.setClipPath(side);
        painter.translate(shift);
        paintPicture(painter, frame, s);
        painter.restore();
    }
}

void paintVideoCamera(QPainter& painter, const QRectF& b, qreal s, const QColor& colour) {
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    const QRectF body(b.left() + s * 0.12, b.top() + s * 0.28, s * 0.52, s * 0.44);
    painter.drawRoundedRect(body, s * 0.07, s * 0.07);
    const QPointF lens[] = {{body.right() + s * 0.02, b.center().y()},
                            {b.right() - s * 0.1, b.top() + s * 0.3},
                            {b.right() - s * 0.1, b.bottom() - s * 0.3}};
    painter.drawPolygon(lens, std::size(lens));
}

void paintSave(QPainter& painter, const QRectF& b, qreal s) {
    const QRectF disk = b.adjusted(s * 0.18, s * 0.18, -s * 0.18, -s * 0.18);
    const QPointF outline[] = {disk.topLeft(),
                               {disk.right() - s * 0.14, disk.top()},
                               {disk.right(), disk.top() + s * 0.14},
                               disk.bottomRight(),
                               disk.bottomLeft()};
    painter.drawPolygon(outline, std::size(outline));
    painter.drawRect(QRectF(disk.left() + s * 0.14, disk.top(), s * 0.3, s * 0.18));
    painter.drawRect(QRectF(disk.left() + s * 0.1, disk.bottom() - s * 0.26, disk.width() - s * 0.2,
                            s * 0.26));
}

void paintPrinter(QPainter& painter, const QRectF& b, qreal s) {
    const QRectF body(b.left() + s * 0.14, b.top() + s * 0.36, s * 0.72, s * 0.32);
    painter.drawRoundedRect(body, s * 0.05, s * 0.05);
    painter.drawRect(QRectF(b.left() + s * 0.3, b.top() + s * 0.16, s * 0.4, s * 0.2));
    painter.drawRect(QRectF(b.left() + s * 0.3, body.bottom() - s * 0.12, s * 0.4, s * 0.3));
}

void paintIdPhoto(QPainter& painter, const QRectF& b, qreal s) {
    const QRectF frame(b.left() + s * 0.2, b.top() + s * 0.1, s * 0.6, s * 0.8);
    painter.drawRoundedRect(frame, s * 0.05, s * 0.05);
    painter.drawEllipse(QPointF(frame.center().x(), frame.top() + s * 0.3), s * 0.11, s * 0.13);
    QPainterPath shoulders;
    shoulders.moveTo(frame.left() + s * 0.08, frame.bottom());
    shoulders.cubicTo(frame.left() + s * 0.1, frame.top() + s * 0.5,
                      frame.right() - s * 0.1, frame.top() + s * 0.5, frame.right() - s * 0.08,
                      frame.bottom());
    painter.drawPath(shoulders);
}

}  // namespace

void paintLineIcon(QPainter& painter, LineIcon icon, const QRectF& box, const QColor& colour) {
    const qreal s = std::min(box.width(), box.height());
    const QRectF b(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(colour, std::max<qreal>(1.0, s / 13.0), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = b.center();
    switch (icon) {
        case LineIcon::Back:
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.drawLine(QPointF(b.left() + s * 0.2, c.y()),
                             QPointF(b.right() - s * 0.18, c.y()));
            painter.drawLine(QPointF(b.left() + s * 0.2, c.y()), c + QPointF(-s * 0.02, -s * 0.28));
            painter.drawLine(QPointF(b.left() + s * 0.2, c.y()), c + QPointF(-s * 0.02, s * 0.28));
            break;
        case LineIcon::Minimize:
            painter.drawLine(QPointF(b.left() + s * 0.22, c.y()),
                             QPointF(b.right() - s * 0.22, c.y()));
            break;
        case LineIcon::Maximize:
            painter.drawRect(b.adjusted(s * 0.2, s * 0.2, -s * 0.2, -s * 0.2));
            break;
        case LineIcon::Restore: {
            // The front square whole, of the one behind only what shows above and right of it.
            const QRectF front(b.left() + s * 0.16, b.top() + s * 0.32, s * 0.52, s * 0.52);
            const QRectF behind = front.translated(s * 0.16, -s * 0.16);
            painter.drawRect(front);
            const QPointF corner[] = {{behind.left(), front.top()},
                                      behind.topLeft(),
                                      behind.topRight(),
                                      {behind.right(), behind.bottom()},
                                      {front.right(), behind.bottom()}};
            painter.drawPolyline(corner, std::size(corner));
            break;
        }
        case LineIcon::Close:
            painter.drawLine(b.topLeft() + QPointF(s * 0.24, s * 0.24),
                             b.bottomRight() - QPointF(s * 0.24, s * 0.24));
            painter.drawLine(b.topRight() + QPointF(-s * 0.24, s * 0.24),
                             b.bottomLeft() + QPointF(s * 0.24, -s * 0.24));
            break;
        case LineIcon::VideoCamera:
            paintVideoCamera(painter, b, s, colour);
            break;
        case LineIcon::BrokenImage:
            paintBrokenImage(painter, b, s);
            break;
        case LineIcon::Save:
            paintSave(painter, b, s);
            break;
        case LineIcon::Printer:
            paintPrinter(painter, b, s);
            break;
        case LineIcon::IdPhoto:
            paintIdPhoto(painter, b, s);
            break;
    }
    painter.restore();
}

QIcon lineIcon(LineIcon icon, int size, const QColor& colour) {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintLineIcon(painter, icon, QRectF(0, 0, size, size), colour);
    painter.end();
    return QIcon(pixmap);
}

}  // namespace quorvel
