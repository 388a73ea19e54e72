/*
 * Lays its items out row by row as equal tiles. The width alone decides the column count, and the
 * tile size follows from that; heightForWidth and setGeometry both use these two results, so the
 * height asked for is the height filled. The layout owns its items and deletes them with itself.
 */
#include "widgets/tile_grid_layout.h"

#include <QWidget>
#include <cmath>

namespace quorvel {

TileGridLayout::TileGridLayout(int maxTileWidth, int spacing, double aspect, int margin)
    : m_maxTileWidth(maxTileWidth), m_spacing(spacing), m_aspect(aspect), m_margin(margin) {}

TileGridLayout::~TileGridLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void TileGridLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* TileGridLayout::takeAt(int index) {
    // The null past the end is what stops the destructor's loop.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

int TileGridLayout::columnsFor(int width) const {
    const int inner = std::max(1, width - 2 * m_margin);
    // Each column takes a tile and a gap, hence the extra spacing; rounding up keeps tiles within
    // the maximum. With maximum 200, spacing 10 and no margin, a width of 800 gives ceil(810 /
    // 210) = 4 columns of (800 - 30) / 4 = 192 pixels.
    return std::max(1, int(std::ceil(double(inner + m_spacing) / (m_maxTileWidth + m_spacing))));
}

QSize TileGridLayout::tileFor(int width) const {
    const int columns = columnsFor(width);
    const int inner = std::max(1, width - 2 * m_margin);
    const int tileWidth = std::max(1, (inner - m_spacing * (columns - 1)) / columns);
    return {tileWidth, int(std::lround(tileWidth / m_aspect))};
}

int TileGridLayout::heightForWidth(int width) const {
    if (m_items.isEmpty())
        return 2 * m_margin;
    const int columns = columnsFor(width);
    // Division rounded up: 9 items in 4 columns make (9 + 3) / 4 = 3 rows.
    const int rowCount = (int(m_items.size()) + columns - 1) / columns;
    return 2 * m_margin + rowCount * tileFor(width).height() + (rowCount - 1) * m_spacing;
}

QSize TileGridLayout::sizeHint() const {
    const int width = 2 * m_margin + 3 * m_maxTileWidth + 2 * m_spacing;
    return {width, heightForWidth(width)};
}

QSize TileGridLayout::minimumSize() const {
    return {2 * m_margin + m_maxTileWidth / 2, 2 * m_margin};
}

void TileGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const int columns = columnsFor(rect.width());
    const QSize tile = tileFor(rect.width());
    for (int i = 0; i < m_items.size(); ++i) {
        const int c = i % columns;
        const int r = i / columns;
        m_items[i]->setGeometry(QRect(rect.left() + m_margin + c * (tile.width() + m_spacing),
                                      rect.top() + m_margin + r * (tile.height() + m_spacing),
                                      tile.width(), tile.height()));
    }
}

}  // namespace quorvel
