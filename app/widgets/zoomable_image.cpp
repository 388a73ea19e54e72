/*
 * Draws the picture from a scale and the offset of its top-left corner. Wheel and buttons go
 * through zoomAbout and drags shift the offset; each then has keepInView correct the offset before
 * repainting. While m_fitted holds, a resize recomputes the fit; zooming or panning clears it, and
 * fitToView sets it again.
 */
#include "widgets/zoomable_image.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

namespace quorvel {

namespace {
constexpr double kStep = 1.25;
constexpr double kMaxScale = 8;
}  // namespace

ZoomableImage::ZoomableImage(QImage image, QWidget* parent)
    : QWidget(parent), m_image(std::move(image)) {
    setCursor(Qt::OpenHandCursor);
    setMinimumSize(120, 120);
}

double ZoomableImage::fitScale() const {
    // Returning 1 avoids dividing by an empty picture's size, and keeps a zero scale from an empty
    // widget out of zoomAbout's divisor.
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return 1;
    return std::min(double(width()) / m_image.width(), double(height()) / m_image.height());
}

void ZoomableImage::fitToView() {
    m_fitted = true;
    m_scale = fitScale();
    keepInView();
    update();
}

void ZoomableImage::zoomIn() { zoomAbout(kStep, rect().center()); }
void ZoomableImage::zoomOut() { zoomAbout(1 / kStep, rect().center()); }

void ZoomableImage::zoomAbout(double factor, QPointF anchor) {
    // The upper bound is never below the fit, as std::clamp requires: a 100 × 100 picture in a
    // 1000 × 1000 widget fits at 10, above kMaxScale.
    const double scale = std::clamp(m_scale * factor, fitScale(), std::max(fitScale(), kMaxScale));
    // Uses the clamped ratio, not factor. Example: anchor 100, offset 20, scale 1 to 1.25 gives
    // 100 - 80 * 1.25 = 0, and picture point 80 stays under the anchor.
    m_offset = anchor - (anchor - m_offset) * (scale / m_scale);
    m_scale = scale;
    m_fitted = false;
    keepInView();
    update();
}

void ZoomableImage::keepInView() {
    const QSizeF shown = QSizeF(m_image.size()) * m_scale;
    const auto place = [](double at, double length, double room) {
        if (length <= room)
            return (room - length) / 2;
        return std::clamp(at, room - length, 0.0);
    };
    m_offset = {place(m_offset.x(), shown.width(), width()),
                place(m_offset.y(), shown.height(), height())};
}

void ZoomableImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x20, 0x21, 0x24));
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(m_offset, QSizeF(m_image.size()) * m_scale), m_image);
}

void ZoomableImage::resizeEvent(QResizeEvent*) {
    if (m_fitted)
        m_scale = fitScale();
    // A zoomed picture keeps its scale unless the widget has grown until the fit is larger.
    m_scale = std::max(m_scale, fitScale());
    keepInView();
}

void ZoomableImage::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    if (steps != 0)
        zoomAbout(steps > 0 ? kStep : 1 / kStep, event->position());
    event->accept();
}

void ZoomableImage::mousePressEvent(QMouseEvent* event) {
    m_dragFrom = event->position();
    setCursor(Qt::ClosedHandCursor);
}

void ZoomableImage::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_offset += event->position() - m_dragFrom;
    m_dragFrom = event->position();
    m_fitted = false;
    keepInView();
    update();
}

void ZoomableImage::mouseDoubleClickEvent(QMouseEvent*) { fitToView(); }

}  // namespace quorvel
