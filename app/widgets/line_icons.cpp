/*
 * Draws the line icons as vector strokes and fills, and can render one into a QIcon. paintLineIcon
 * fits a square into the caller's box, sets up the pen and picks the drawing by the enum value;
 * larger or shared shapes are in the helpers above it. Coordinates are fractions of the square's
 * side s, so a shape scales with the icon. Helpers draw with whatever pen and brush are current
 * and may change them, relying on paintLineIcon to save the painter before and restore it after.
 */
#include "widgets/line_icons.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QPixmap>

namespace quorvel {

namespace {

// The picture frame with a mountain and a sun: the photo the broken symbol tears apart.
void paintPicture(QPainter& painter, const QRectF& frame, qreal s) {
    // Positions follow the frame, but corner radii and the sun follow s, so the sun stays round in
    // a frame that is not square.
    painter.drawRoundedRect(frame, s * 0.06, s * 0.06);
    const QPointF mountain[] = {
        {frame.left(), frame.bottom() - frame.height() * 0.2},
        {frame.left() + frame.width() * 0.35, frame.top() + frame.height() * 0.45},
        {frame.left() + frame.width() * 0.6, frame.top() + frame.height() * 0.7},
        {frame.left() + frame.width() * 0.75, frame.top() + frame.height() * 0.55},
        {frame.right(), frame.bottom() - frame.height() * 0.25}};
    // The line is left open: it starts and ends on the frame's sides, and the frame closes the
    // mountain below.
    painter.drawPolyline(mountain, std::size(mountain));
    painter.drawEllipse(
        QPointF(frame.left() + frame.width() * 0.72, frame.top() + frame.height() * 0.28), s * 0.06,
        s * 0.06);
}

void paintBrokenImage(QPainter& painter, const QRectF& b, qreal s) {
    // The inset leaves room for the shift below. The frame starts 0.14 s from the left and moves
    // by 0.05 s, so the shifted picture stays inside the box and is cut only along the tear.
    const QRectF frame = b.adjusted(s * 0.14, s * 0.18, -s * 0.14, -s * 0.18);
    // The tear runs in a zigzag from the top edge to the bottom edge; each half is drawn on
    // its own side of it, moved apart.
    QPainterPath tear;
    // The tear starts and ends on the box edge, beyond the frame, so it still cuts the whole
    // picture after the shift.
    tear.moveTo(frame.left() + frame.width() * 0.58, b.top());
    tear.lineTo(frame.left() + frame.width() * 0.42, frame.top() + frame.height() * 0.35);
    tear.lineTo(frame.left() + frame.width() * 0.6, frame.top() + frame.height() * 0.62);
    tear.lineTo(frame.left() + frame.width() * 0.44, b.bottom());
    // Each half is the tear closed around its own side of the box, so the two clip areas meet
    // along the zigzag without overlapping.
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
        // The clip is set before the translation, so the tear stays in place and only the picture
        // beneath it moves. With the two swapped, the clip would move along with the picture. At s
        // = 100 the halves end up 10 apart in both directions, which breaks the lines at the tear.
        painter.setClipPath(side);
        painter.translate(shift);
        paintPicture(painter, frame, s);
        painter.restore();
    }
}

// A solid icon: it fills with the colour and drops the pen, so the shapes have exactly the given
// size with no stroke added around them.
void paintVideoCamera(QPainter& painter, const QRectF& b, qreal s, const QColor& colour) {
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    const QRectF body(b.left() + s * 0.12, b.top() + s * 0.28, s * 0.52, s * 0.44);
    painter.drawRoundedRect(body, s * 0.07, s * 0.07);
    // The triangle's tip points at the body, 0.02 s away from it and level with its middle, as the
    // body runs from 0.28 to 0.72 of the height.
    const QPointF lens[] = {{body.right() + s * 0.02, b.center().y()},
                            {b.right() - s * 0.1, b.top() + s * 0.3},
                            {b.right() - s * 0.1, b.bottom() - s * 0.3}};
    painter.drawPolygon(lens, std::size(lens));
}

// The hump rises 0.1 s above the body rectangle, so the caller has to leave that much room over
// it. With the body top at 0.32 s the icon reaches up to 0.22 s.
void paintCameraBody(QPainter& painter, const QRectF& body, qreal s) {
    QPainterPath path;
    path.addRoundedRect(body, s * 0.08, s * 0.08);
    painter.drawPath(path);
    painter.drawLine(QPointF(body.left() + body.width() * 0.3, body.top()),
                     QPointF(body.left() + body.width() * 0.38, body.top() - s * 0.1));
    painter.drawLine(QPointF(body.left() + body.width() * 0.38, body.top() - s * 0.1),
                     QPointF(body.left() + body.width() * 0.62, body.top() - s * 0.1));
    painter.drawLine(QPointF(body.left() + body.width() * 0.62, body.top() - s * 0.1),
                     QPointF(body.left() + body.width() * 0.7, body.top()));
    painter.drawEllipse(body.center(), body.height() * 0.28, body.height() * 0.28);
}

void paintPerson(QPainter& painter, const QPointF& head, qreal r) {
    painter.drawEllipse(head, r, r);
    QPainterPath shoulders;
    shoulders.moveTo(head + QPointF(-r * 1.9, r * 3.4));
    // The curve does not reach its control points: its highest point is 1.9 r below the head's
    // centre, leaving 0.9 r between head and shoulders.
    shoulders.cubicTo(head + QPointF(-r * 1.9, r * 1.4), head + QPointF(r * 1.9, r * 1.4),
                      head + QPointF(r * 1.9, r * 3.4));
    painter.drawPath(shoulders);
}

// Text lines sit at 28%, 48% and 68% of the page height for three lines. A fourth lands at 88%; a
// fifth would fall below the page.
void paintPage(QPainter& painter, const QRectF& page, qreal s, int lines) {
    painter.drawRoundedRect(page, s * 0.04, s * 0.04);
    for (int i = 0; i < lines; ++i) {
        const qreal y = page.top() + page.height() * (0.28 + 0.2 * i);
        painter.drawLine(QPointF(page.left() + page.width() * 0.22, y),
                         QPointF(page.right() - page.width() * 0.22, y));
    }
}

// Each side curves towards the centre, which serves as the control point, so between two tips the
// outline comes in to a quarter of r on both axes. fillPath ignores the pen and leaves the
// painter's brush as it was.
void paintStar(QPainter& painter, const QPointF& c, qreal r, const QColor& colour) {
    QPainterPath star;
    star.moveTo(c + QPointF(0, -r));
    star.quadTo(c, c + QPointF(r, 0));
    star.quadTo(c, c + QPointF(0, r));
    star.quadTo(c, c + QPointF(-r, 0));
    star.quadTo(c, c + QPointF(0, -r));
    painter.fillPath(star, colour);
}

// The disk is 0.64 s wide with its top right corner cut by 0.14 s. The upper rectangle ends 0.44 s
// from the left, before the cut begins at 0.5 s.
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
    // The lower sheet starts 0.12 s above the body's bottom edge. Nothing is filled, so that edge
    // stays visible across the sheet.
    painter.drawRect(QRectF(b.left() + s * 0.3, body.bottom() - s * 0.12, s * 0.4, s * 0.3));
}

void paintIdPhoto(QPainter& painter, const QRectF& b, qreal s) {
    const QRectF frame(b.left() + s * 0.2, b.top() + s * 0.1, s * 0.6, s * 0.8);
    painter.drawRoundedRect(frame, s * 0.05, s * 0.05);
    // The head ends at 0.53 s and the shoulder curve peaks at about 0.675 s, so the two do not
    // touch. The shoulders end on the frame's bottom edge, which closes the figure.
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
    // A box that is not square gets the icon centred in it: in a box of 40 by 24, s is 24 and the
    // square starts 8 from the left.
    const qreal s = std::min(box.width(), box.height());
    const QRectF b(box.center() - QPointF(s / 2, s / 2), QSizeF(s, s));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke grows with the icon but stays at least 1 wide: s = 26 gives 2, while s = 10 would
    // give 0.77 and is raised to 1. Square caps lengthen each open line by half the pen width at
    // both ends.
    QPen pen(colour, std::max<qreal>(1.0, s / 13.0), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const QPointF c = b.center();
    // There is no default case, so a value without a case paints nothing. Cases leave through
    // break to reach the restore at the end; a return would leave the painter's saved state on its
    // stack.
    switch (icon) {
        case LineIcon::Back:
            pen.setCapStyle(Qt::RoundCap);
            // The painter keeps its own copy of the pen, so a change to the local one has to be
            // set again. Round caps make the three separate lines meet cleanly at the arrow's tip,
            // where no join is drawn.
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
            // The line starts on the front square's top edge and ends on its right edge, so
            // nothing has to be erased where the squares overlap.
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
        case LineIcon::Camera:
            paintCameraBody(painter,
                            QRectF(b.left() + s * 0.12, b.top() + s * 0.32, s * 0.76, s * 0.5), s);
            break;
        case LineIcon::CameraGroup:
            paintPerson(painter, b.topLeft() + QPointF(s * 0.32, s * 0.24), s * 0.1);
            paintPerson(painter, b.topLeft() + QPointF(s * 0.62, s * 0.2), s * 0.09);
            // Set only after both people are drawn, otherwise their heads and shoulders would be
            // filled too. Only the small camera at the lower right is solid.
            painter.setBrush(painter.pen().color());
            painter.drawRoundedRect(
                QRectF(b.left() + s * 0.5, b.top() + s * 0.6, s * 0.36, s * 0.26), s * 0.04,
                s * 0.04);
            break;
        case LineIcon::CameraSwitch: {
            paintCameraBody(painter,
                            QRectF(b.left() + s * 0.12, b.top() + s * 0.32, s * 0.76, s * 0.5), s);
            const QRectF ring(c - QPointF(s * 0.14, s * 0.1), QSizeF(s * 0.28, s * 0.28));
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock.
            // The arcs run from 30 to 150 and from 210 to 330 degrees, leaving gaps of 60 degrees
            // at the left and right.
            painter.drawArc(ring, 30 * 16, 120 * 16);
            painter.drawArc(ring, 210 * 16, 120 * 16);
            break;
        }
        case LineIcon::Sparkle:
            // The stars are filled by paintStar and do not use the pen set above.
            paintStar(painter, c + QPointF(-s * 0.08, s * 0.06), s * 0.34, colour);
            paintStar(painter, b.topLeft() + QPointF(s * 0.78, s * 0.22), s * 0.13, colour);
            break;
        case LineIcon::DeleteOutline: {
            // The lid line lies 0.06 s above the bin and is wider than it, from 0.2 s to 0.8 s
            // against 0.28 s to 0.72 s.
            const QRectF bin(b.left() + s * 0.28, b.top() + s * 0.3, s * 0.44, s * 0.54);
            painter.drawRoundedRect(bin, s * 0.04, s * 0.04);
            painter.drawLine(QPointF(b.left() + s * 0.2, b.top() + s * 0.24),
                             QPointF(b.right() - s * 0.2, b.top() + s * 0.24));
            painter.drawLine(QPointF(c.x() - s * 0.08, b.top() + s * 0.16),
                             QPointF(c.x() + s * 0.08, b.top() + s * 0.16));
            painter.drawLine(QPointF(c.x() - s * 0.08, bin.top() + s * 0.1),
                             QPointF(c.x() - s * 0.08, bin.bottom() - s * 0.1));
            painter.drawLine(QPointF(c.x() + s * 0.08, bin.top() + s * 0.1),
                             QPointF(c.x() + s * 0.08, bin.bottom() - s * 0.1));
            break;
        }
        case LineIcon::Scanner: {
            const qreal m = s * 0.1, l = s * 0.2;
            for (const QPointF& corner :
                 {b.topLeft() + QPointF(m, m), b.topRight() + QPointF(-m, m),
                  b.bottomLeft() + QPointF(m, -m), b.bottomRight() + QPointF(-m, -m)}) {
                // Comparing the corner with the centre turns both arms inwards, so one loop body
                // serves all four corners. At the top left both offsets are positive, at the
                // bottom right both are negative.
                const qreal dx = corner.x() < c.x() ? l : -l, dy = corner.y() < c.y() ? l : -l;
                painter.drawLine(corner, corner + QPointF(dx, 0));
                painter.drawLine(corner, corner + QPointF(0, dy));
            }
            paintPage(painter, b.adjusted(s * 0.3, s * 0.26, -s * 0.3, -s * 0.26), s, 3);
            break;
        }
        case LineIcon::PhotoLibrary:
            // Only the left and bottom edges of the picture behind are drawn. They stay clear of
            // the front picture, which begins at 0.26 s and ends at 0.74 s down, so no hidden part
            // needs covering.
            painter.drawPolyline(QPolygonF({b.topLeft() + QPointF(s * 0.12, s * 0.3),
                                            b.topLeft() + QPointF(s * 0.12, s * 0.88),
                                            b.topLeft() + QPointF(s * 0.7, s * 0.88)}));
            paintPicture(painter,
                         QRectF(b.left() + s * 0.26, b.top() + s * 0.14, s * 0.62, s * 0.6), s);
            break;
        case LineIcon::NotePen:
            paintPage(painter, QRectF(b.left() + s * 0.16, b.top() + s * 0.12, s * 0.52, s * 0.72),
                      s, 3);
            // The pen stroke deliberately shares space with the page: it crosses the bottom edge
            // near 0.52 s and the right edge near 0.66 s down.
            painter.drawLine(b.topLeft() + QPointF(s * 0.5, s * 0.86),
                             b.topLeft() + QPointF(s * 0.88, s * 0.44));
            break;
        case LineIcon::School: {
            const QPointF roof[] = {b.topLeft() + QPointF(s * 0.12, s * 0.5),
                                    b.topLeft() + QPointF(s * 0.5, s * 0.26),
                                    b.topLeft() + QPointF(s * 0.88, s * 0.5)};
            painter.drawPolyline(roof, std::size(roof));
            painter.drawRect(QRectF(b.left() + s * 0.2, b.top() + s * 0.5, s * 0.6, s * 0.36));
            painter.drawRect(QRectF(c.x() - s * 0.07, b.top() + s * 0.66, s * 0.14, s * 0.2));
            // The pole starts at 0.26 s, exactly on the roof's ridge, and rises to 0.1 s.
            painter.drawLine(c + QPointF(0, -s * 0.24), c + QPointF(0, -s * 0.4));
            break;
        }
        case LineIcon::Plus:
            painter.drawLine(c + QPointF(-s * 0.3, 0), c + QPointF(s * 0.3, 0));
            painter.drawLine(c + QPointF(0, -s * 0.3), c + QPointF(0, s * 0.3));
            break;
        case LineIcon::Check: {
            // A single polyline with round caps and joins, so the bend and both ends look alike.
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.setPen(pen);
            const QPointF mark[] = {b.topLeft() + QPointF(s * 0.2, s * 0.52),
                                    b.topLeft() + QPointF(s * 0.42, s * 0.72),
                                    b.topLeft() + QPointF(s * 0.8, s * 0.3)};
            painter.drawPolyline(mark, std::size(mark));
            break;
        }
        case LineIcon::DragHandle:
            for (qreal dy : {-0.16, 0.0, 0.16})
                painter.drawLine(c + QPointF(-s * 0.28, s * dy), c + QPointF(s * 0.28, s * dy));
            break;
        case LineIcon::Search:
            painter.drawEllipse(b.topLeft() + QPointF(s * 0.42, s * 0.42), s * 0.24, s * 0.24);
            // The handle starts about 0.255 s from the circle's centre along the diagonal, just
            // beyond the radius of 0.24 s, so it does not enter the lens.
            painter.drawLine(b.topLeft() + QPointF(s * 0.6, s * 0.6),
                             b.topLeft() + QPointF(s * 0.86, s * 0.86));
            break;
        case LineIcon::Person:
            // With r at 0.15 s the figure runs from 0.19 s to 0.85 s, which is why the head's
            // centre is moved up from the middle.
            paintPerson(painter, c + QPointF(0, -s * 0.16), s * 0.15);
            break;
        case LineIcon::Grid:
            // The cells cover 0.16 to 0.46 and 0.54 to 0.84 on both axes, which leaves equal
            // margins and a gap of 0.08 s.
            for (qreal x : {0.16, 0.54})
                for (qreal y : {0.16, 0.54})
                    painter.drawRect(QRectF(b.left() + s * x, b.top() + s * y, s * 0.3, s * 0.3));
            break;
        case LineIcon::OpenFolder: {
            const QPointF back[] = {b.topLeft() + QPointF(s * 0.12, s * 0.78),
                                    b.topLeft() + QPointF(s * 0.12, s * 0.22),
                                    b.topLeft() + QPointF(s * 0.4, s * 0.22),
                                    b.topLeft() + QPointF(s * 0.48, s * 0.32),
                                    b.topLeft() + QPointF(s * 0.8, s * 0.32),
                                    b.topLeft() + QPointF(s * 0.8, s * 0.44)};
            painter.drawPolyline(back, std::size(back));
            // A polyline does not close itself, so the first point is repeated at the end. The
            // back's outline starts at that same corner and ends on the flap's top edge.
            const QPointF flap[] = {b.topLeft() + QPointF(s * 0.12, s * 0.78),
                                    b.topLeft() + QPointF(s * 0.26, s * 0.44),
                                    b.topLeft() + QPointF(s * 0.92, s * 0.44),
                                    b.topLeft() + QPointF(s * 0.76, s * 0.78),
                                    b.topLeft() + QPointF(s * 0.12, s * 0.78)};
            painter.drawPolyline(flap, std::size(flap));
            break;
        }
        case LineIcon::Monitor:
            painter.drawRoundedRect(
                QRectF(b.left() + s * 0.12, b.top() + s * 0.18, s * 0.76, s * 0.5), s * 0.04,
                s * 0.04);
            painter.drawLine(c + QPointF(0, s * 0.18), c + QPointF(0, s * 0.3));
            painter.drawLine(c + QPointF(-s * 0.18, s * 0.3), c + QPointF(s * 0.18, s * 0.3));
            break;
        case LineIcon::Speedometer: {
            const QRectF dial(b.left() + s * 0.12, b.top() + s * 0.2, s * 0.76, s * 0.76);
            // The arc runs from 20 degrees below the right side over the top to 20 degrees below
            // the left, so the dial is open at the bottom.
            painter.drawArc(dial, -20 * 16, 220 * 16);
            painter.drawLine(dial.center(), dial.center() + QPointF(s * 0.2, -s * 0.2));
            break;
        }
        case LineIcon::Bolt: {
            // The points mirror each other through the centre of the square, the first and fourth
            // for example, so a moved point needs its partner moved as well.
            const QPointF bolt[] = {b.topLeft() + QPointF(s * 0.58, s * 0.1),
                                    b.topLeft() + QPointF(s * 0.26, s * 0.56),
                                    b.topLeft() + QPointF(s * 0.5, s * 0.56),
                                    b.topLeft() + QPointF(s * 0.42, s * 0.9),
                                    b.topLeft() + QPointF(s * 0.74, s * 0.44),
                                    b.topLeft() + QPointF(s * 0.5, s * 0.44)};
            painter.setBrush(colour);
            painter.drawPolygon(bolt, std::size(bolt));
            break;
        }
        case LineIcon::Box: {
            // Within this case the name box hides the parameter of the same name; b still means
            // the icon's square.
            const QRectF box(b.left() + s * 0.16, b.top() + s * 0.3, s * 0.68, s * 0.54);
            painter.drawRect(box);
            painter.drawLine(QPointF(box.left(), box.top()),
                             QPointF(box.left() + s * 0.1, b.top() + s * 0.16));
            painter.drawLine(QPointF(box.left() + s * 0.1, b.top() + s * 0.16),
                             QPointF(box.right() - s * 0.1, b.top() + s * 0.16));
            painter.drawLine(QPointF(box.right() - s * 0.1, b.top() + s * 0.16),
                             QPointF(box.right(), box.top()));
            painter.drawLine(QPointF(c.x() - s * 0.1, box.top() + s * 0.14),
                             QPointF(c.x() + s * 0.1, box.top() + s * 0.14));
            break;
        }
        case LineIcon::Diagnostics: {
            painter.drawRoundedRect(b.adjusted(s * 0.16, s * 0.12, -s * 0.16, -s * 0.12), s * 0.05,
                                    s * 0.05);
            // The pulse rests at 0.54 s, rises to 0.34 s and falls to 0.7 s, and both ends stop
            // 0.08 s inside the frame.
            const QPointF pulse[] = {b.topLeft() + QPointF(s * 0.24, s * 0.54),
                                     b.topLeft() + QPointF(s * 0.38, s * 0.54),
                                     b.topLeft() + QPointF(s * 0.46, s * 0.34),
                                     b.topLeft() + QPointF(s * 0.56, s * 0.7),
                                     b.topLeft() + QPointF(s * 0.64, s * 0.54),
                                     b.topLeft() + QPointF(s * 0.76, s * 0.54)};
            painter.drawPolyline(pulse, std::size(pulse));
            break;
        }
        case LineIcon::Save:
            paintSave(painter, b, s);
            break;
        case LineIcon::Printer:
            paintPrinter(painter, b, s);
            break;
        case LineIcon::IdPhoto:
            paintIdPhoto(painter, b, s);
            break;
        case LineIcon::Table: {
            const QRectF sheet(b.left() + s * 0.14, b.top() + s * 0.2, s * 0.72, s * 0.6);
            painter.drawRoundedRect(sheet, s * 0.05, s * 0.05);
            // The rows split the sheet's 0.6 s height, and the columns below its 0.72 s width,
            // into equal thirds. Moving the sheet means changing these fractions too, as they
            // count from the square and not from the sheet.
            for (const double y : {0.4, 0.6})
                painter.drawLine(QPointF(sheet.left(), b.top() + s * y),
                                 QPointF(sheet.right(), b.top() + s * y));
            for (const double x : {0.38, 0.62})
                painter.drawLine(QPointF(b.left() + s * x, sheet.top()),
                                 QPointF(b.left() + s * x, sheet.bottom()));
            break;
        }
    }
    painter.restore();
}

QIcon lineIcon(LineIcon icon, int size, const QColor& colour) {
    // Without an application object the ratio falls back to 1. Otherwise it is the highest ratio
    // among the screens, so the icon stays sharp on the densest one.
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(size, size) * ratio);
    // At a ratio of 1.5 a 24-pixel icon has 36 real pixels. Setting the ratio before the painter
    // is opened lets the drawing keep to the 0 to 24 range.
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined contents, so it is cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintLineIcon(painter, icon, QRectF(0, 0, size, size), colour);
    // Painting ends before QIcon takes its copy, so the pixmap is not shared while a painter is
    // still open on it.
    painter.end();
    return QIcon(pixmap);
}

}  // namespace quorvel
