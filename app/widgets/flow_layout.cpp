/*
 * Lays items out in wrapping rows. Measuring for a width and placing in a rectangle both run
 * through arrange, so the height reported to the parent matches the rows that are then placed.
 * Items keep their size hints and are not stretched.
 */
#include "widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace quorvel {

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, Qt::Alignment lineAlignment)
    : m_hSpacing(horizontalSpacing), m_vSpacing(verticalSpacing), m_lineAlignment(lineAlignment) {
    setContentsMargins(0, 0, 0, 0);
}

// QLayout leaves its items to the subclass; takeAt returns null once the list is empty, which ends
// the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

// The widest and tallest single item, because wrapping can go down to one item per row.
QSize FlowLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    int y = rect.y();
    qsizetype start = 0;
    while (start < m_items.size()) {
        // Gather one line, then place it with the line alignment.
        int lineWidth = 0;
        int lineHeight = 0;
        qsizetype end = start;
        while (end < m_items.size()) {
            const QSize hint = m_items[end]->sizeHint();
            const int needed = lineWidth + (end > start ? m_hSpacing : 0) + hint.width();
            // The first item of a row is accepted even when it is too wide, otherwise start would
            // not advance and the loop would not end. With width 100, spacing 10 and items of 40,
            // 40 and 30, the third needs 130 and wraps.
            if (end > start && needed > rect.width())
                break;
            lineWidth = needed;
            lineHeight = std::max(lineHeight, hint.height());
            ++end;
        }
        int x = rect.x();
        if (m_lineAlignment & Qt::AlignHCenter)
            x += std::max(0, (rect.width() - lineWidth) / 2);
        else if (m_lineAlignment & Qt::AlignRight)
            x += std::max(0, rect.width() - lineWidth);
        for (qsizetype i = start; i < end; ++i) {
            const QSize hint = m_items[i]->sizeHint();
            if (apply)
                m_items[i]->setGeometry(QRect(QPoint(x, y + (lineHeight - hint.height()) / 2), hint));
            x += hint.width() + m_hSpacing;
        }
        y += lineHeight + m_vSpacing;
        start = end;
    }
    // Takes off the spacing added after the last row: two rows of 20 with spacing 5 give 45.
    return m_items.isEmpty() ? 0 : y - rect.y() - m_vSpacing;
}

}  // namespace quorvel
