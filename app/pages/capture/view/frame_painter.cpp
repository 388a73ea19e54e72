/*
 * Draws the framing guides and the face outline in box coordinates, with the painter's origin at
 * the box's top-left corner. The guides scale with the box alone, while the face is mapped from
 * the analysed picture through the same cover transform as the preview. The face and the state are
 * held by reference, so both must outlive the painter object, and each paint reads their current
 * values.
 */
#include "pages/capture/view/frame_painter.h"

#include <QPainterPath>

#include "widgets/cover_painter.h"

namespace quorvel {

namespace {
constexpr QRgb kFaceCyan = 0xFF00E5FF;
constexpr double kCornerMark = 28;

QPen pen(QColor color, double width, Qt::PenCapStyle cap) {
    QPen p(color, width);
    p.setCapStyle(cap);
    return p;
}
}  // namespace

void FramePainter::paint(QPainter& painter, QSizeF size) const {
    paintGuides(painter, size, QColor::fromRgba(guideColor()));
    paintFace(painter, size);
}

void FramePainter::paintGuides(QPainter& painter, QSizeF size, QColor guide) {
    const double W = size.width();
    const double H = size.height();
    QColor fineColor = guide;
    // This sets the alpha rather than scaling it: the thin lines get 0.55 whatever alpha the guide
    // colour has.
    fineColor.setAlphaF(0.55f);
    const QPen guidePen = pen(guide, 3.0, Qt::RoundCap);
    const QPen finePen = pen(fineColor, 1.5, Qt::FlatCap);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);

    painter.setPen(finePen);
    painter.drawRect(QRectF(0, 0, W, H));

    painter.setPen(guidePen);
    const double c = kCornerMark;
    painter.drawLine(QPointF(0, 0), QPointF(c, 0));
    painter.drawLine(QPointF(0, 0), QPointF(0, c));
    painter.drawLine(QPointF(W, 0), QPointF(W - c, 0));
    painter.drawLine(QPointF(W, 0), QPointF(W, c));
    painter.drawLine(QPointF(0, H), QPointF(c, H));
    painter.drawLine(QPointF(0, H), QPointF(0, H - c));
    painter.drawLine(QPointF(W, H), QPointF(W - c, H));
    painter.drawLine(QPointF(W, H), QPointF(W, H - c));

    painter.setPen(finePen);
    const double headTop = 0.06 * H;
    // Dashes of 10 pixels with gaps of 10. In a box 700 wide they start at 6, 26 and so on up to
    // 686.
    for (double x = 6; x < W - 6; x += 20)
        painter.drawLine(QPointF(x, headTop), QPointF(x + 10, headTop));
    // In a 700 by 900 box the oval is centred at (350, 414) with radii 203 and 216.
    painter.drawEllipse(QPointF(W / 2, 0.46 * H), 0.58 * W / 2, 0.48 * H / 2);
    QPainterPath shoulders(QPointF(0.12 * W, 0.8 * H));
    // The control point lies at 0.9 H, but the curve only dips halfway to it: with H = 900 it
    // starts at 720, is pulled towards 810 and bottoms out at 765.
    shoulders.quadTo(QPointF(W / 2, 0.9 * H), QPointF(0.88 * W, 0.8 * H));
    painter.drawPath(shoulders);
    painter.restore();
}

void FramePainter::paintFace(QPainter& painter, QSizeF size) const {
    if (m_face && !m_picture.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setBrush(Qt::NoBrush);
        // A 640 by 480 picture covering a 700 by 900 box is scaled by 1.875 to 1200 by 900 and
        // shifted by -250, so a face at x = 200 is drawn at 125.
        const CoverTransform t = coverTransform(m_picture, size);
        const DetectedFace& f = *m_face;
        const double L = f.x * t.scale + t.dx;
        const double T = f.y * t.scale + t.dy;
        const double FW = f.w * t.scale;
        const double FH = f.h * t.scale;
        painter.setPen(pen(QColor::fromRgba(kFaceCyan), 2.0, Qt::FlatCap));
        painter.drawRect(QRectF(L, T, FW, FH));
        painter.drawLine(t.map(f.landmarks[0]), t.map(f.landmarks[1]));
        QColor shoulderColor = QColor::fromRgba(kFaceCyan);
        shoulderColor.setAlphaF(0.7f);
        painter.setPen(pen(shoulderColor, 2.0, Qt::RoundCap));
        // The shoulder line is derived from the face box alone: 2.2 face widths long, centred
        // under it. A face at L = 300, T = 200, 100 wide and 120 high gives a line from 240 to 460
        // at y = 392.
        const double y = T + 1.6 * FH;
        painter.drawLine(QPointF(L + FW / 2 - 1.1 * FW, y), QPointF(L + FW / 2 + 1.1 * FW, y));
        painter.restore();
    }
}

}  // namespace quorvel
