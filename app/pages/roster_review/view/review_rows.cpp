#include "pages/roster_review/view/review_rows.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "pages/roster_review/state/roster_review_state.h"
#include "widgets/theme.h"
#include "widgets/line_icons.h"

namespace quorvel {

namespace {

constexpr int kSpaceBelow = 90;
constexpr int kFieldHeight = 40;
const QColor kAmber(0xE5, 0x9A, 0x00);
const QString kDoubtText = QStringLiteral("可能识别有误，请核对");
const QString kDoubtMark = QStringLiteral("doubtMark");

QString fieldStyle(const QColor& border) {
    return QStringLiteral(
               "QLineEdit { font-size: 15px; padding: 0 8px; border: 1px solid %1;"
               " border-radius: 6px; background: white; }")
        .arg(border.name());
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

// The grey handle at a row's right end: pressing and moving it drags the row.
class DragHandle : public QWidget {
public:
    DragHandle(ReviewRows& rows, int position) : m_rows(rows), m_position(position) {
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
            m_rows.dragTo(m_position, y(event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (!std::exchange(m_dragging, false))
            return;
        // The rows are rebuilt by the drop: this handle is gone afterwards.
        m_rows.drop(m_position, y(event));
    }

private:
    int y(QMouseEvent* event) const { return mapTo(&m_rows, event->position().toPoint()).y(); }

    ReviewRows& m_rows;
    int m_position;
    bool m_dragging = false;
};

}  // namespace

ReviewRows::ReviewRows(RosterReviewState& state, QWidget* parent)
    : QWidget(parent), m_state(state) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, kSpaceBelow);
    m_layout->setSpacing(6);
    connect(&m_state, &RosterReviewState::rowsChanged, this, &ReviewRows::rebuild);
    rebuild();
}

void ReviewRows::rebuild() {
    // The old rows leave the layout at once (the new ones take their places now); they are
    // deleted later because one of them may be sending the change.
    for (QWidget* row : std::as_const(m_rows)) {
        m_layout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    m_fields.clear();
    m_doubtNotes.clear();
    const QStringList& texts = m_state.rows();
    const QColor primary = primaryColor();
    for (int i = 0; i < texts.size(); ++i) {
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* number = new QLabel(QString::number(i + 1));
        number->setFixedSize(32, kFieldHeight);
        number->setAlignment(Qt::AlignCenter);
        number->setStyleSheet(
            QStringLiteral("font-weight: bold; color: %1; font-size: 15px;").arg(primary.name()));
        line->addWidget(number, 0, Qt::AlignTop);
        auto* field = new QLineEdit(texts[i]);
        field->setPlaceholderText(QStringLiteral("姓名（必填）"));
        field->setAccessibleName(QStringLiteral("第 %1 行姓名").arg(i + 1));
        field->setMinimumHeight(kFieldHeight);
        connect(field, &QLineEdit::textEdited, this, [this, i](const QString& text) {
            const QList<QLineEdit*> before = m_fields;
            m_state.setRowText(i, text);
            if (m_fields == before && showsDoubt(i) != m_state.rowDoubtful(i))
                showDoubt(i, m_state.rowDoubtful(i));
        });
        // Enter: the next name goes into a new row below.
        connect(field, &QLineEdit::returnPressed, this, [this, i] { m_state.addRowBelow(i); });
        if (texts.size() >= 2) {
            QAction* remove =
                field->addAction(lineIcon(LineIcon::Close, 16, QColor(0x6B, 0x6F, 0x7A)),
                                 QLineEdit::TrailingPosition);
            remove->setToolTip(QStringLiteral("删除此行"));
            remove->setText(QStringLiteral("删除此行"));
            // Removing rebuilds the rows, the field included: leave the action's event first.
            connect(remove, &QAction::triggered, this, [this, i] {
                QMetaObject::invokeMethod(
                    this, [this, i] { m_state.removeRow(i); }, Qt::QueuedConnection);
            });
        }
        auto* column = new QVBoxLayout;
        column->setSpacing(2);
        column->addWidget(field);
        auto* note = new QLabel(kDoubtText);
        note->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(kAmber.name()));
        column->addWidget(note);
        line->addLayout(column, 1);
        if (const QString id = m_state.rowStudentId(i); !id.isEmpty()) {
            auto* number = new QLabel(QStringLiteral("学号 ") + id);
            number->setStyleSheet(QStringLiteral("font-size: 13px; color: #6B6F7A;"));
            line->addWidget(number, 0, Qt::AlignTop);
        }
        line->addWidget(new DragHandle(*this, i), 0, Qt::AlignTop);
        m_layout->addWidget(row);
        m_rows.append(row);
        m_fields.append(field);
        m_doubtNotes.append(note);
        showDoubt(i, m_state.rowDoubtful(i));
    }
    if (const std::optional<int> focus = m_state.takeFocus(); focus && *focus < m_fields.size()) {
        QLineEdit* field = m_fields[*focus];
        field->setFocus(Qt::OtherFocusReason);
        field->end(false);
    }
}

void ReviewRows::showDoubt(int position, bool doubtful) {
    QLineEdit* field = m_fields.value(position);
    if (!field)
        return;
    QAction* mark = field->findChild<QAction*>(kDoubtMark);
    if (doubtful && !mark) {
        mark = field->addAction(amberDot(), QLineEdit::LeadingPosition);
        mark->setObjectName(kDoubtMark);
        mark->setText(kDoubtText);
        mark->setToolTip(kDoubtText);
    } else if (!doubtful && mark) {
        field->removeAction(mark);
        delete mark;
    }
    field->setStyleSheet(fieldStyle(doubtful ? kAmber : QColor(0xC4, 0xC6, 0xD0)));
    field->setToolTip(doubtful ? kDoubtText : QString());
    field->setAccessibleDescription(doubtful ? kDoubtText : QString());
    m_doubtNotes[position]->setVisible(doubtful);
}

bool ReviewRows::showsDoubt(int position) const {
    const QLabel* note = m_doubtNotes.value(position);
    return note && !note->isHidden();
}

int ReviewRows::dropPosition(int y) const {
    int position = 0;
    for (QWidget* row : m_rows)
        if (row->geometry().center().y() < y)
            ++position;
    return position;
}

void ReviewRows::dragTo(int, int y) {
    const int position = dropPosition(y);
    if (m_rows.isEmpty())
        return;
    m_indicatorY = position < m_rows.size() ? m_rows[position]->geometry().top() - 3
                                            : m_rows.last()->geometry().bottom() + 3;
    update();
}

void ReviewRows::drop(int from, int y) {
    m_indicatorY = -1;
    update();
    const int to = dropPosition(y);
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
