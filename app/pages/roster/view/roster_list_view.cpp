/*
 * Paints the roster rows and turns raw mouse and key events into two signals, one for a tap and
 * one for a long swipe. A press records the row and position, moves to the left set the swiped row
 * and its offset and ask for a repaint, and the release decides between a tap, a swipe and
 * nothing. While painting, the delegate reads that row and offset back from the view, so a swipe
 * lives only in the view and leaves the model untouched.
 */
#include "pages/roster/view/roster_list_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "pages/roster/state/roster_list_model.h"
#include "widgets/theme.h"
#include "widgets/line_icons.h"

namespace quorvel {

namespace {

// With the press at x = 300, a move to 288 can still end as a tap and a move to 287 starts the
// swipe.
constexpr int kSwipeStart = 12;        // pixels to the left before a press becomes a swipe
constexpr double kSwipeDelete = 0.35;  // share of the row width a swipe must reach

const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kDarkGreen(0x1B, 0x5E, 0x20);
const QColor kLightGreen(0xC8, 0xE6, 0xC9);
const QColor kPrimaryContainer(0xDA, 0xE2, 0xFF);
const QColor kRed(0xD3, 0x2F, 0x2F);

class RosterRowDelegate : public QStyledItemDelegate {
public:
    // The view is both the parent and the source of the swipe state, so m_view stays valid as long
    // as the delegate does.
    explicit RosterRowDelegate(RosterListView* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {200, RosterListView::kRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QRect row = option.rect;
        const int offset = index.row() == m_view->swipeRow() ? m_view->swipeOffset() : 0;
        if (offset > 0) {
            p->fillRect(row, kRed);
            paintLineIcon(*p, LineIcon::DeleteOutline,
                          QRectF(row.right() - 48, row.center().y() - 12, 24, 24), Qt::white);
            // The red stays put and the row's content is drawn in the shifted rectangle: an offset
            // of 100 bares the rightmost 100 pixels.
            row.translate(-offset, 0);
        }
        p->fillRect(row, (option.state & QStyle::State_MouseOver) && offset == 0
                             ? QColor(0xF1, 0xF3, 0xF9)
                             : QColor(Qt::white));
        const bool done = index.data(RosterListModel::PhotographedRole).toBool();
        const QColor primary = primaryColor();
        const QRectF badge(row.left() + 16, row.center().y() - 20, 40, 40);
        p->setPen(Qt::NoPen);
        p->setBrush(done ? kLightGreen : kPrimaryContainer);
        p->drawEllipse(badge);
        paintLineIcon(*p, done ? LineIcon::Check : LineIcon::Person, badge.adjusted(9, 9, -9, -9),
                      done ? kDarkGreen : primary);

        const QString subtitle = index.data(RosterListModel::SubtitleRole).toString();
        const QString trailing = done ? QStringLiteral("已拍") : QStringLiteral("去拍照");
        QFont font = option.font;
        font.setPixelSize(14);
        // The 24 leaves 12 pixels on each side of the word; the title's box ends where this one
        // begins.
        const int trailingWidth = QFontMetrics(font).horizontalAdvance(trailing) + 24;
        const int left = row.left() + 72;
        const int textWidth = row.right() - trailingWidth - left;
        QFont title = font;
        title.setPixelSize(15);
        title.setBold(true);
        p->setFont(title);
        p->setPen(QColor(0x1B, 0x1B, 0x1F));
        const QString titleText = index.data(Qt::DisplayRole).toString();
        const QRect titleBox = subtitle.isEmpty() ? QRect(left, row.top(), textWidth, row.height())
                                                  : QRect(left, row.top() + 10, textWidth, 24);
        p->drawText(titleBox, Qt::AlignVCenter | Qt::AlignLeft,
                    p->fontMetrics().elidedText(titleText, Qt::ElideRight, textWidth));
        if (!subtitle.isEmpty()) {
            QFont sub = font;
            sub.setPixelSize(13);
            p->setFont(sub);
            p->setPen(QColor(0x6B, 0x6F, 0x7A));
            p->drawText(QRect(left, row.top() + 34, textWidth, 20),
                        Qt::AlignVCenter | Qt::AlignLeft, subtitle);
        }
        p->setFont(font);
        p->setPen(done ? kGreen : primary);
        p->drawText(QRect(row.right() - trailingWidth, row.top(), trailingWidth - 12, row.height()),
                    Qt::AlignVCenter | Qt::AlignRight, trailing);
        // Drawn from option.rect instead of the shifted row, so the separator holds still during a
        // swipe.
        p->setPen(QColor(0xE3, 0xE5, 0xEC));
        p->drawLine(QPoint(option.rect.left() + 16, option.rect.bottom()),
                    QPoint(option.rect.right(), option.rect.bottom()));
        p->restore();
    }

private:
    RosterListView* m_view;
};

}  // namespace

RosterListView::RosterListView(QWidget* parent) : QListView(parent) {
    setItemDelegate(new RosterRowDelegate(this));
    // Valid because sizeHint returns the same size for every index.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setAttribute(Qt::WA_Hover);
    setAccessibleName(QStringLiteral("学生名单"));
}

// The base class is not called, so a click does not move the current index. Another button, or a
// press below the last row, leaves m_pressRow at -1 and the release then emits nothing.
void RosterListView::mousePressEvent(QMouseEvent* event) {
    m_pressRow =
        event->button() == Qt::LeftButton ? indexAt(event->position().toPoint()).row() : -1;
    m_pressPos = event->position().toPoint();
    m_swiping = false;
}

void RosterListView::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking also delivers moves with no button held; those belong to the base class.
    if (m_pressRow < 0 || !(event->buttons() & Qt::LeftButton)) {
        QListView::mouseMoveEvent(event);
        return;
    }
    const int dx = m_pressPos.x() - event->position().toPoint().x();
    if (!m_swiping && dx > kSwipeStart)
        m_swiping = true;
    // Once begun, a swipe stays one: dragging back past the start gives a negative dx, clamped to
    // 0, and the release then emits neither signal.
    if (m_swiping) {
        m_swipeRow = m_pressRow;
        m_swipeOffset = std::clamp(dx, 0, viewport()->width());
        viewport()->update();
    }
}

void RosterListView::mouseReleaseEvent(QMouseEvent* event) {
    const int row = std::exchange(m_pressRow, -1);
    if (row < 0)
        return;
    if (!m_swiping) {
        if (indexAt(event->position().toPoint()).row() == row)
            emit tapped(row);
        return;
    }
    // Read before endSwipe zeroes the offset. In a view 400 wide, 139 pixels fall short and 141
    // are enough. The row is back in place before the signal goes out.
    const bool far = m_swipeOffset >= viewport()->width() * kSwipeDelete;
    endSwipe();
    if (far)
        emit swiped(row);
}

void RosterListView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        currentIndex().isValid()) {
        emit tapped(currentIndex().row());
        return;
    }
    QListView::keyPressEvent(event);
}

void RosterListView::endSwipe() {
    m_swiping = false;
    m_swipeRow = -1;
    m_swipeOffset = 0;
    viewport()->update();
}

}  // namespace quorvel
