#include "widgets/bottom_sheet.h"

#include <qcoro/qcorosignal.h>
#include <QAbstractButton>
#include <QPainter>
#include <QVBoxLayout>

#include "tarnavo_app.h"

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
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            p.fillRect(rect(), QColor(0, 0, 0, 12));
        const QColor primary = TarnavoApp::primaryColor();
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

BottomSheet::BottomSheet(QWidget* parent, const QList<SheetEntry>& entries)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setWindowModality(Qt::WindowModal);
    setObjectName(QStringLiteral("bottomSheet"));
    setStyleSheet(
        QStringLiteral("QDialog#bottomSheet { background: white; border-top-left-radius: 16px;"
                       " border-top-right-radius: 16px; }"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 16);
    layout->setSpacing(0);
    for (int i = 0; i < entries.size(); ++i) {
        auto* row = new SheetRow(entries[i], this);
        connect(row, &QAbstractButton::clicked, this,
                [this, i] { done(QDialog::Accepted + 1 + i); });
        layout->addWidget(row);
    }
}

void BottomSheet::showEvent(QShowEvent* event) {
    // Anchored to the bottom edge of the window, across its width.
    if (QWidget* window = parentWidget() ? parentWidget()->window() : nullptr) {
        adjustSize();
        const QRect frame = window->geometry();
        setGeometry(frame.left(), frame.bottom() - height() + 1, frame.width(), height());
    }
    QDialog::showEvent(event);
}

QCoro::Task<std::optional<int>> BottomSheet::choose() {
    open();
    // A named local: GCC 12 mishandles temporaries inside co_await expressions.
    auto closed = qCoro(this, &QDialog::finished);
    const int code = co_await closed;
    deleteLater();
    if (code <= QDialog::Accepted)
        co_return std::nullopt;
    co_return code - QDialog::Accepted - 1;
}

}  // namespace quorvel
