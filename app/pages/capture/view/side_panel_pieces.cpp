#include "pages/capture/view/side_panel_pieces.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>

#include "widgets/theme.h"

namespace quorvel {

namespace {
const QColor kText(0x1B, 0x1B, 0x1F);
const QColor kDim(0x6B, 0x6F, 0x7A);

QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
}  // namespace

SectionTitle::SectionTitle(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 4);
    row->setSpacing(8);
    auto* bar = new QWidget;
    bar->setFixedSize(4, 16);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                           .arg(primaryColor().name()));
    row->addWidget(bar);
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: #1B1B1F;"));
    row->addWidget(label, 1);
}

PanelButton::PanelButton(LineIcon icon, const QString& label, std::function<void()> onTap,
                         QWidget* parent)
    : QPushButton(lineIcon(icon, 18, primaryColor()), label, parent) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    setStyleSheet(
        QStringLiteral("QPushButton { background: white; border: 1px solid #DDE1EA; border-radius: "
                       "8px; font-size: 14px;"
                       " color: #1B1B1F; } QPushButton:hover { background: #EEF2FC; }"
                       " QPushButton:disabled { color: #9A9DA8; background: #F1F2F5; }"));
    if (onTap)
        connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

SideInfoRow::SideInfoRow(LineIcon icon, const QString& label, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_value(QStringLiteral("-")) {
    setFixedHeight(36);
    setAccessibleName(label);
    setAccessibleDescription(m_value);
}

void SideInfoRow::setValue(const QString& value) {
    if (value == m_value)
        return;
    m_value = value;
    setAccessibleDescription(value);
    update();
}

void SideInfoRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    paintLineIcon(p, m_icon, QRectF(10, 9, 18, 18), kDim);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(kDim);
    const int labelWidth = p.fontMetrics().horizontalAdvance(m_label);
    p.drawText(QRect(36, 0, labelWidth, height()), Qt::AlignVCenter, m_label);
    const int valueLeft = 36 + labelWidth + 10;
    const int valueWidth = width() - valueLeft - 10;
    p.setPen(kText);
    p.drawText(QRect(valueLeft, 0, valueWidth, height()), Qt::AlignVCenter | Qt::AlignRight,
               p.fontMetrics().elidedText(m_value, Qt::ElideRight, valueWidth));
}

ModeCard::ModeCard(LineIcon icon, const QString& title, QColor accent, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_accent(accent) {
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(76);
    m_animation.setDuration(kAnimationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_tint = v.toDouble();
        update();
    });
}

void ModeCard::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_animation.stop();
    m_animation.setStartValue(m_tint);
    m_animation.setEndValue(selected ? 1.0 : 0.0);
    m_animation.start();
}

void ModeCard::setSubtitle(const QString& subtitle) {
    m_subtitle = subtitle;
    setAccessibleDescription(subtitle);
    update();
}

void ModeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The tint is the accent at 10 % over white.
    const QColor tinted = mix(QColor(Qt::white), m_accent, 0.1);
    p.setBrush(mix(QColor(Qt::white), tinted, m_tint));
    p.setPen(QPen(mix(QColor(0xDD, 0xE1, 0xEA), m_accent, m_tint), 1 + m_tint));
    p.drawRoundedRect(box, 10, 10);
    const QColor iconColour = mix(kDim, m_accent, m_tint);
    paintLineIcon(p, m_icon, QRectF(14, height() / 2.0 - 13, 26, 26), iconColour);
    const int left = 52;
    const int right = width() - (m_tint > 0 ? 36 : 12);
    QFont title = font();
    title.setPixelSize(15);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kText);
    p.drawText(QRect(left, 12, right - left, 22), Qt::AlignVCenter, text());
    QFont sub = font();
    sub.setPixelSize(12);
    p.setFont(sub);
    p.setPen(kDim);
    // At most two lines; the second ends in an ellipsis when the text goes on.
    const QFontMetrics fm(sub);
    QTextLayout layout(m_subtitle, sub);
    layout.beginLayout();
    int y = 36;
    for (int lineNo = 0; lineNo < 2; ++lineNo) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(right - left);
        QString part = m_subtitle.mid(line.textStart(), line.textLength());
        if (lineNo == 1 && line.textStart() + line.textLength() < m_subtitle.size())
            part = fm.elidedText(m_subtitle.mid(line.textStart()), Qt::ElideRight, right - left);
        p.drawText(QRect(left, y, right - left, fm.height()), Qt::AlignLeft, part);
        y += fm.height();
    }
    layout.endLayout();
    if (m_tint > 0) {
        QColor check = m_accent;
        check.setAlphaF(float(m_tint));
        paintLineIcon(p, LineIcon::Check, QRectF(width() - 32, height() / 2.0 - 10, 20, 20), check);
    }
}

}  // namespace quorvel
