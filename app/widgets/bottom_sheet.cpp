#include "widgets/bottom_sheet.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

#include "widgets/theme.h"

namespace quorvel {

namespace {

// One entry: icon in front, bold title, grey subtitle below it.
class SheetRow : public QAbstractButton {
public:
    SheetRow(const SheetEntry& entry, QWidget* parent) : QAbstractButton(parent), m_entry(entry) {
        setText(entry.title);
        setAccessibleName(entry.title);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(entry.subtitle.isEmpty() ? 56 : 68);
        // Makes Qt repaint the row when the pointer enters or leaves, which the highlight in
        // paintEvent relies on.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || hasFocus())
            p.fillRect(rect(), QColor(0, 0, 0, 12));
        const QColor primary = primaryColor();
        paintLineIcon(p, m_entry.icon, QRectF(20, (height() - 26) / 2.0, 26, 26), primary);
        QFont title = font();
        title.setPixelSize(16);
        title.setBold(true);
        p.setFont(title);
        p.setPen(QColor(0x1B, 0x1B, 0x1F));
        const int textLeft = 66;
        if (m_entry.subtitle.isEmpty()) {
            p.drawText(QRect(textLeft, 0, width() - textLeft - 16, height()), Qt::AlignVCenter,
                       m_entry.title);
            return;
        }
        p.drawText(QRect(textLeft, 10, width() - textLeft - 16, 26), Qt::AlignVCenter,
                   m_entry.title);
        QFont sub = font();
        sub.setPixelSize(13);
        p.setFont(sub);
        p.setPen(QColor(0x6B, 0x6F, 0x7A));
        p.drawText(
            QRect(textLeft, 36, width() - textLeft - 16, 22), Qt::AlignVCenter,
            p.fontMetrics().elidedText(m_entry.subtitle, Qt::ElideRight, width() - textLeft - 16));
    }

private:
    SheetEntry m_entry;
};

}  // namespace

BottomSheet::BottomSheet(QWidget* anchor, const QString& title, const QList<SheetEntry>& entries)
    : ModalOverlay(anchor, title, Dismissal{.outsideClick = true, .escape = true},
                   Placement::Bottom) {
    // No side margins, so the rows' highlight spans the full content width.
    content()->setContentsMargins(0, 16, 0, 16);
    for (int i = 0; i < entries.size(); ++i) {
        auto* row = new SheetRow(entries[i], card());
        // The position is captured by value, giving each row its own number.
        connect(row, &QAbstractButton::clicked, this, [this, i] {
            m_chosen = i;
            close(true);
        });
        content()->addWidget(row);
    }
}

QCoro::Task<std::optional<int>> BottomSheet::choose() {
    QCoro::Task<bool> closing = answer();
    co_await closing;
    co_return std::optional<int>(m_chosen);  // a copy: QCoro's return_value moves from it
}

}  // namespace quorvel
