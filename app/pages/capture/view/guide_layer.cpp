/*
 * Caches the guides as an image and blends only the parts that hold strokes. paint() redraws the
 * image when the size, colour or pixel ratio differs from the last call, then findPieces() scans
 * it for the rectangles that this and later calls draw. Pieces are in image pixels, the painter in
 * logical ones.
 */
#include "pages/capture/view/guide_layer.h"

#include <QPainter>
#include <algorithm>

#include "pages/capture/view/frame_painter.h"

namespace quorvel {

namespace {
constexpr int kTile = 16;

// Whether any pixel of `rect` in the premultiplied image is not fully transparent.
bool holdsStroke(const QImage& image, QRect rect) {
    // constScanLine() and the row pointer are used without a bounds check here, so the rectangle
    // must lie inside the image.
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        if (std::any_of(row + rect.left(), row + rect.right() + 1, [](QRgb pixel) { return qAlpha(pixel) != 0; }))
            return true;
    }
    return false;
}
}  // namespace

void GuideLayer::findPieces() {
    m_pieces.clear();
    for (int top = 0; top < m_image.height(); top += kTile) {
        const int height = std::min(kTile, m_image.height() - top);
        const int columns = (m_image.width() + kTile - 1) / kTile;
        int start = -1;  // the left edge of the run of tiles under way
        // One column past the last is visited as an empty tile, to close a run that reaches the
        // right edge. For a width of 40 there are 3 columns; a run from 16 closes at 48, cut to
        // 40, and is 24 wide.
        for (int column = 0; column <= columns; ++column) {
            const int left = column * kTile;
            const bool stroke =
                column < columns && holdsStroke(m_image, QRect(left, top, std::min(kTile, m_image.width() - left), height));
            if (stroke && start < 0)
                start = left;
            if (!stroke && start >= 0) {
                m_pieces.emplace_back(start, top, std::min(left, m_image.width()) - start, height);
                start = -1;
            }
        }
    }
}

void GuideLayer::paint(QPainter& painter, QSize size, QRgb colour, qreal pixelRatio) {
    const int reach = FramePainter::kStrokeReach;
    if (m_image.isNull() || size != m_size || colour != m_colour || pixelRatio != m_pixelRatio) {
        const QSize covered = size + QSize(2 * reach, 2 * reach);
        m_image = QImage(covered * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        // Set before the painter is opened, so that the guides are drawn in logical units at the
        // screen's full resolution.
        m_image.setDevicePixelRatio(pixelRatio);
        m_image.fill(Qt::transparent);
        {
            QPainter layer(&m_image);
            // Shifts the box inwards, so that the outer half of the border strokes lands in the
            // image; drawing takes the same shift off again.
            layer.translate(reach, reach);
            FramePainter::paintGuides(layer, size, QColor::fromRgba(colour));
        }
        findPieces();
        m_size = size;
        m_colour = colour;
        m_pixelRatio = pixelRatio;
    }
    // The target is logical, the source in image pixels: at ratio 2 a piece at (16, 0) goes to (5,
    // -3).
    for (const QRect& piece : m_pieces)
        painter.drawImage(QRectF(QPointF(piece.topLeft()) / pixelRatio - QPointF(reach, reach),
                                 QSizeF(piece.size()) / pixelRatio),
                          m_image, QRectF(piece));
}

}  // namespace quorvel
