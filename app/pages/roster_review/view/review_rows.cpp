/*
 * Shows the review rows as widgets and hands the operator's actions to RosterReviewState. Typing,
 * Enter, the × button and a finished drag call the state; its signals come back into insertRows,
 * removeRow and moveRow, which change m_rows first, then the layout, then the numbers. m_rows
 * holds the display order, and the two-level layout (blocks in m_layout, rows in blocks) must read
 * in that same order. Work that could delete or reparent the widget whose event is being handled
 * is queued or left to deleteLater.
 */
#include "pages/roster_review/view/review_rows.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>

#include "pages/roster_review/state/roster_review_state.h"
#include "widgets/theme.h"
#include "widgets/line_icons.h"

namespace quorvel {

namespace {

constexpr int kSpaceBelow = 90;
constexpr int kSpacing = 6;
// A block filled from the end stops at 64 rows, while rows inserted inside one can take it to 128,
// where it is split; 150 rows loaded at once stand as 64, 64 and 22.
constexpr int kBlockRows = 64;
constexpr int kFieldHeight = 40;
const QColor kAmber(0xE5, 0x9A, 0x00);
const QString kDoubtText = QStringLiteral("可能识别有误，请核对");

// One style sheet for all rows (a sheet per field costs more than the field itself); a
// doubtful field is told by its property.
QString rowsStyle() {
    return QStringLiteral(
               "QLineEdit#reviewName { font-size: 15px; padding: 0 8px; border: 1px solid #C4C6D0;"
               " border-radius: 6px; background: white; }"
               "QLineEdit#reviewName[doubtful=\"true\"] { border-color: %1; }"
               "QLabel#doubtNote { font-size: 12px; color: %1; }"
               "QLabel#studentId { font-size: 13px; color: #6B6F7A; }")
        .arg(kAmber.name());
}

QIcon amberDot() {
    QPixmap dot(16, 16);
    dot.fill(Qt::transparent);
    QPainter p(&dot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kAmber);
    p.drawEllipse(QPointF(8, 8), 4.5, 4.5);
    return QIcon(dot);
}

// The row's number at its left end, painted: renumbering thousands of rows then repaints
// only what is in view and lays nothing out again.
class RowNumber : public QWidget {
public:
    RowNumber() { setFixedSize(32, kFieldHeight); }
    void setNumber(int number) {
        m_text = QString::number(number);
        setAccessibleName(m_text);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QFont bold = font();
        bold.setBold(true);
        bold.setPixelSize(15);
        p.setFont(bold);
        p.setPen(primaryColor());
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
};

}  // namespace

// One row's widgets; its position changes as rows above it come and go.
class ReviewRow : public QWidget {
public:
    ReviewRow(ReviewRows& rows, RosterReviewState& state, int position);

    int position() const { return m_position; }
    // Counts from 0 but shows from 1. Needs m_number and m_field, so the constructor calls it
    // after creating both.
    void setPosition(int position) {
        m_position = position;
        m_number->setNumber(position + 1);
        m_field->setAccessibleName(QStringLiteral("第 %1 行姓名").arg(position + 1));
    }
    QLineEdit* field() const { return m_field; }
    // Asks isHidden() rather than isVisible(), so the answer is right even while the screen itself
    // is not shown yet.
    bool showsDoubt() const { return !m_note->isHidden(); }
    void showDoubt(bool doubtful);
    void setRemovable(bool removable);

private:
    ReviewRows& m_rows;
    RosterReviewState& m_state;
    int m_position = 0;
    RowNumber* m_number;
    QLineEdit* m_field;
    QLabel* m_note;
    QAction* m_remove = nullptr;
    QAction* m_doubtMark = nullptr;
};

namespace {

// The grey handle at a row's right end: pressing and moving it drags the row.
class DragHandle : public QWidget {
public:
    DragHandle(ReviewRows& rows, ReviewRow& row) : m_rows(rows), m_row(row) {
        setFixedSize(36, 40);
        setCursor(Qt::SizeVerCursor);
        setToolTip(QStringLiteral("拖动调整顺序"));
        setAccessibleName(QStringLiteral("拖动调整顺序"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintLineIcon(p, LineIcon::DragHandle, QRectF(8, 10, 20, 20), QColor(0x9A, 0x9D, 0xA8));
    }
    void mousePressEvent(QMouseEvent* event) override {
        m_dragging = event->button() == Qt::LeftButton;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (m_dragging)
            m_rows.dragTo(m_row.position(), y(event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (std::exchange(m_dragging, false))
            m_rows.drop(m_row.position(), y(event));
    }

private:
    // The event's position is relative to the handle, which keeps receiving the moves after a
    // press even when the pointer is far outside it; the drop is worked out in the coordinates of
    // the whole list.
    int y(QMouseEvent* event) const { return mapTo(&m_rows, event->position().toPoint()).y(); }

    ReviewRows& m_rows;
    ReviewRow& m_row;
    bool m_dragging = false;
};

}  // namespace

ReviewRow::ReviewRow(ReviewRows& rows, RosterReviewState& state, int position)
    : m_rows(rows), m_state(state) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    m_number = new RowNumber;
    line->addWidget(m_number, 0, Qt::AlignTop);
    m_field = new QLineEdit(state.rows().value(position));
    m_field->setObjectName(QStringLiteral("reviewName"));
    m_field->setPlaceholderText(QStringLiteral("姓名（必填）"));
    m_field->setMinimumHeight(kFieldHeight);
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Further pasted lines come in as rows below, so m_position still names this row
        // afterwards. Putting the kept line back with setText() does not emit textEdited, so it
        // starts no second edit.
        m_state.setRowText(m_position, text);
        // A pasted column keeps its first line here; the others went to rows below.
        if (const QString kept = m_state.rows().value(m_position); kept != text)
            m_field->setText(kept);
        // None of the three signals ReviewRows listens to reports a cleared mark, so it is
        // compared here after each edit.
        if (showsDoubt() != m_state.rowDoubtful(m_position))
            showDoubt(m_state.rowDoubtful(m_position));
    });
    // Enter: the next name goes into a new row below.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { m_state.addRowBelow(m_position); });
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addWidget(m_field);
    m_note = new QLabel(kDoubtText);
    m_note->setObjectName(QStringLiteral("doubtNote"));
    column->addWidget(m_note);
    line->addLayout(column, 1);
    if (const QString id = state.rowStudentId(position); !id.isEmpty()) {
        auto* number = new QLabel(QStringLiteral("学号 ") + id);
        number->setObjectName(QStringLiteral("studentId"));
        line->addWidget(number, 0, Qt::AlignTop);
    }
    line->addWidget(new DragHandle(rows, *this), 0, Qt::AlignTop);
    setPosition(position);
    showDoubt(state.rowDoubtful(position));
}

// Brings the dot, the frame, the hints and the note in line with the flag. A repeated call adds no
// second dot, because m_doubtMark tells whether one is there.
void ReviewRow::showDoubt(bool doubtful) {
    if (doubtful && !m_doubtMark) {
        m_doubtMark = m_field->addAction(amberDot(), QLineEdit::LeadingPosition);
        m_doubtMark->setText(kDoubtText);
        m_doubtMark->setToolTip(kDoubtText);
    } else if (!doubtful && m_doubtMark) {
        m_field->removeAction(m_doubtMark);
        delete std::exchange(m_doubtMark, nullptr);
    }
    // Qt does not re-evaluate property selectors by itself, so the field is unpolished and
    // polished to take its new frame. An unset property reads as false, which spares a new row
    // without doubt this cost.
    if (m_field->property("doubtful").toBool() != doubtful) {
        m_field->setProperty("doubtful", doubtful);
        m_field->style()->unpolish(m_field);
        m_field->style()->polish(m_field);
    }
    m_field->setToolTip(doubtful ? kDoubtText : QString());
    m_field->setAccessibleDescription(doubtful ? kDoubtText : QString());
    m_note->setVisible(doubtful);
}

void ReviewRow::setRemovable(bool removable) {
    if (removable == (m_remove != nullptr))
        return;
    if (!removable) {
        m_field->removeAction(m_remove);
        delete std::exchange(m_remove, nullptr);
        return;
    }
    m_remove = m_field->addAction(lineIcon(LineIcon::Close, 16, QColor(0x6B, 0x6F, 0x7A)),
                                  QLineEdit::TrailingPosition);
    m_remove->setToolTip(QStringLiteral("删除此行"));
    m_remove->setText(QStringLiteral("删除此行"));
    // Removing deletes this row, the field included: leave the action's event first.
    connect(m_remove, &QAction::triggered, this, [this] {
        // The position is read when the queued call runs, so renumbering in between is taken into
        // account; if the row is gone by then, Qt drops the call along with its context object.
        QMetaObject::invokeMethod(
            this, [this] { m_state.removeRow(m_position); }, Qt::QueuedConnection);
    });
}

ReviewRows::ReviewRows(RosterReviewState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setStyleSheet(rowsStyle());
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, kSpaceBelow);
    m_layout->setSpacing(kSpacing);
    connect(&m_state, &RosterReviewState::rowsInserted, this, &ReviewRows::insertRows);
    connect(&m_state, &RosterReviewState::rowRemoved, this, &ReviewRows::removeRow);
    connect(&m_state, &RosterReviewState::rowMoved, this, &ReviewRows::moveRow);
    insertRows(0, int(m_state.rows().size()));
}

QList<QLineEdit*> ReviewRows::fields() const {
    QList<QLineEdit*> fields;
    fields.reserve(m_rows.size());
    for (const ReviewRow* row : m_rows) fields.append(row->field());
    return fields;
}

void ReviewRows::insertRows(int position, int count) {
    for (int i = 0; i < count; ++i) {
        auto* row = new ReviewRow(*this, m_state, position + i);
        // New rows follow the old count; renumber() then corrects them all if the count crossed
        // two. Going from one row to two, the new row starts without a button and both get theirs
        // there.
        row->setRemovable(m_removable);
        m_rows.insert(position + i, row);
        place(row, position + i);
    }
    // The new rows were built with their final positions, so only those below need this: two rows
    // inserted at 3 push the old row 3 to 5.
    renumber(position + count);
    takeFocus();
}

void ReviewRows::removeRow(int position) {
    if (position < 0 || position >= m_rows.size())
        return;
    // The row is deleted later in case it sent the change.
    ReviewRow* row = m_rows.takeAt(position);
    unplace(row);
    row->deleteLater();
    renumber(position);
}

void ReviewRows::moveRow(int from, int to) {
    if (from < 0 || from >= m_rows.size() || to < 0 || to >= m_rows.size())
        return;
    ReviewRow* row = m_rows[from];
    m_rows.move(from, to);
    // Out before in, because place() takes the index of the row below, which must not count the
    // moved row. Moving B from 1 to 3 in A B C D E leaves A C D E in the layout; E is then at
    // index 3, and B goes in there, giving A C D B E.
    unplace(row);
    place(row, to);
    renumber(std::min(from, to));
}

void ReviewRows::place(ReviewRow* row, int position) {
    QWidget* block = nullptr;
    int index = 0;
    const auto layoutOf = [](QWidget* w) { return static_cast<QVBoxLayout*>(w->layout()); };
    // The row below, if there is one, decides the block and the index. A last row joins the block
    // above it while that has fewer than 64 rows. Only a last row can get a new block, so adding
    // that block at the end of m_layout keeps the order.
    if (position + 1 < m_rows.size()) {
        block = m_rows[position + 1]->parentWidget();
        index = layoutOf(block)->indexOf(m_rows[position + 1]);
    } else if (position > 0 && layoutOf(m_rows[position - 1]->parentWidget())->count() < kBlockRows) {
        block = m_rows[position - 1]->parentWidget();
        index = layoutOf(block)->count();
    } else {
        block = new QWidget(this);
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(kSpacing);
        m_layout->addWidget(block);
        block->show();
    }
    if (row->parentWidget() != block)
        row->setParent(block);
    layoutOf(block)->insertWidget(index, row);
    // setParent() hides a widget, so the row has to be shown again.
    row->show();
    if (layoutOf(block)->count() >= 2 * kBlockRows)
        split(block);
}

void ReviewRows::unplace(ReviewRow* row) {
    QWidget* block = row->parentWidget();
    block->layout()->removeWidget(row);
    row->hide();
    if (block->layout()->count() > 0)
        return;
    // A block deletes its children, and a row that is being moved must outlive the block it
    // leaves.
    row->setParent(this);
    m_layout->removeWidget(block);
    block->deleteLater();
}

void ReviewRows::split(QWidget* block) {
    auto* column = static_cast<QVBoxLayout*>(block->layout());
    auto* second = new QWidget(this);
    auto* secondColumn = new QVBoxLayout(second);
    secondColumn->setContentsMargins(0, 0, 0, 0);
    secondColumn->setSpacing(kSpacing);
    while (column->count() > kBlockRows) {
        // The item at 64 is taken each time, as those after it move up; 128 rows become 64 and 64
        // in the same order.
        QWidget* row = column->itemAt(kBlockRows)->widget();
        column->removeWidget(row);
        row->setParent(second);
        secondColumn->addWidget(row);
        row->show();
    }
    m_layout->insertWidget(m_layout->indexOf(block) + 1, second);
    second->show();
}

QRect ReviewRows::rowRect(const ReviewRow* row) const {
    return QRect(row->mapTo(this, QPoint()), row->size());
}

void ReviewRows::renumber(int first) {
    for (int i = first; i < m_rows.size(); ++i)
        if (m_rows[i]->position() != i)
            m_rows[i]->setPosition(i);
    // The buttons are touched only when the count crosses between one and two, not on every
    // change.
    if (const bool removable = m_rows.size() >= 2; removable != m_removable) {
        m_removable = removable;
        for (ReviewRow* row : std::as_const(m_rows)) row->setRemovable(removable);
    }
}

void ReviewRows::takeFocus() {
    // Asking uses up the state's request, so the cursor is moved once for it; a position beyond
    // the rows is ignored.
    if (const std::optional<int> focus = m_state.takeFocus(); focus && *focus < m_rows.size()) {
        QLineEdit* field = m_rows[*focus]->field();
        field->setFocus(Qt::OtherFocusReason);
        field->end(false);
    }
}

bool ReviewRows::showsDoubt(int position) const {
    const ReviewRow* row = m_rows.value(position);
    return row && row->showsDoubt();
}

// Counts the rows whose middle lies above y, so the result runs from 0 to the row count and names
// a gap, not a row. With 40-pixel rows 6 apart the middles are at 19, 65 and 111: y = 70 gives 2,
// the gap between the second and third row.
int ReviewRows::dropPosition(int y) const {
    int position = 0;
    for (const ReviewRow* row : m_rows)
        if (rowRect(row).center().y() < y)
            ++position;
    return position;
}

void ReviewRows::dragTo(int, int y) {
    const int position = dropPosition(y);
    if (m_rows.isEmpty())
        return;
    // The gap is 6 pixels, so 3 off the edge puts the line in its middle; after the last row it
    // stands in the bottom margin.
    m_indicatorY = position < m_rows.size() ? rowRect(m_rows[position]).top() - 3
                                            : rowRect(m_rows.last()).bottom() + 3;
    update();
}

void ReviewRows::drop(int from, int y) {
    m_indicatorY = -1;
    update();
    const int to = dropPosition(y);
    // Queued because the move reparents or reinserts the row whose handle is still in its release
    // event. Both positions are those at the release, and `to` may equal the row count.
    QMetaObject::invokeMethod(
        this, [this, from, to] { m_state.moveRow(from, to); }, Qt::QueuedConnection);
}

void ReviewRows::paintEvent(QPaintEvent*) {
    if (m_indicatorY < 0)
        return;
    QPainter p(this);
    p.fillRect(QRect(32, m_indicatorY - 1, width() - 32, 3), primaryColor());
}

}  // namespace quorvel
