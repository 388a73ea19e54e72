/*
 * Gives every side panel piece one shared way to grow with the panel. Style sheets, margins and
 * spacings are stored at their base values as dynamic properties, and applyPanelScale works each
 * new size out from those, so repeated rescaling never adds up rounding errors. SectionTitle and
 * PanelButton set their child and icon sizes in setScale, while SideInfoRow and ModeCard remember
 * the scale and paint in base coordinates. Their setters store a value and ask for a repaint, and
 * paintEvent reads what was stored.
 */
#include "pages/capture/view/side_panel_pieces.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>

#include "widgets/theme.h"

namespace quorvel {

namespace {
const QColor kText(0x1B, 0x1B, 0x1F);
const QColor kDim(0x6B, 0x6F, 0x7A);

// Linear blend of all four channels: t = 0 gives a, t = 1 gives b. t has to stay within 0 to 1 so
// that the channels remain valid for fromRgbF.
QColor mix(const QColor& a, const QColor& b, double t) {
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t),
                            float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// Dynamic property names shared by the setters and applyPanelScale. Both sides must use the same
// name, or a widget or layout silently stops growing.
const char* const kScaledSheet = "scaledSheet";
const char* const kScaledMargins = "scaledMargins";
const char* const kScaledSpacing = "scaledSpacing";

// Rounds to the nearest pixel with halves away from zero: 10 at scale 1.25 is 12.5 and becomes 13.
int scaled(double base, double scale) { return int(std::lround(base * scale)); }

// Replaces one placeholder per pass until none is left: "{14}" at 1.5 becomes "21px". The
// replacement holds no braces, so the loop ends. Ordinary rule braces do not match, since only
// digits may stand between the two.
QString sheetAt(QString sheet, double scale) {
    static const QRegularExpression size(QStringLiteral("\\{(\\d+)\\}"));
    QRegularExpressionMatch match;
    while ((match = size.match(sheet)).hasMatch())
        sheet.replace(match.capturedStart(), match.capturedLength(),
                      QString::number(scaled(match.captured(1).toInt(), scale)) + QStringLiteral("px"));
    return sheet;
}

}  // namespace

void setScaledStyle(QWidget* widget, const QString& sheet) {
    // The template is kept, not the finished sheet: once {N} has become pixels, the base size can
    // no longer be found in it.
    widget->setProperty(kScaledSheet, sheet);
    widget->setStyleSheet(sheetAt(sheet, 1));
}

void setScaledSpacing(QLayout* layout, const QMargins& margins, int spacing) {
    layout->setProperty(kScaledMargins, QVariant::fromValue(margins));
    layout->setProperty(kScaledSpacing, spacing);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
}

// Safe to call again with any scale, as each size is computed from its base value. The search is
// recursive but leaves out root itself, so a scaled style sheet set on root is not touched; root's
// own layout is its child and is.
void applyPanelScale(QWidget* root, double scale) {
    for (QLayout* layout : root->findChildren<QLayout*>()) {
        const QVariant margins = layout->property(kScaledMargins);
        // A layout that never went through setScaledSpacing has no such property and keeps its
        // margins.
        if (!margins.isValid())
            continue;
        const QMargins m = margins.value<QMargins>();
        layout->setContentsMargins(scaled(m.left(), scale), scaled(m.top(), scale),
                                   scaled(m.right(), scale), scaled(m.bottom(), scale));
        layout->setSpacing(scaled(layout->property(kScaledSpacing).toInt(), scale));
    }
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        const QVariant sheet = widget->property(kScaledSheet);
        if (sheet.isValid())
            widget->setStyleSheet(sheetAt(sheet.toString(), scale));
    }
    // The pieces share no base class with setScale, so each type needs its own loop; a new kind of
    // piece must be added here to grow.
    for (SectionTitle* piece : root->findChildren<SectionTitle*>()) piece->setScale(scale);
    for (PanelButton* piece : root->findChildren<PanelButton*>()) piece->setScale(scale);
    for (SideInfoRow* piece : root->findChildren<SideInfoRow*>()) piece->setScale(scale);
    for (ModeCard* piece : root->findChildren<ModeCard*>()) piece->setScale(scale);
}

SectionTitle::SectionTitle(const QString& text, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    setScaledSpacing(row, QMargins(0, 10, 0, 4), 8);
    // Created without a parent: adding it to the row, which is already installed on this title,
    // makes the title its owner.
    m_bar = new QWidget;
    // Set directly and not through setScaledStyle, so the 2 px corner radius stays the same at
    // each scale.
    m_bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;")
                             .arg(primaryColor().name()));
    row->addWidget(m_bar);
    auto* label = new QLabel(text);
    setScaledStyle(label, QStringLiteral("font-weight: bold; font-size: {14}; color: #1B1B1F;"));
    row->addWidget(label, 1);
    setScale(1);
}

void SectionTitle::setScale(double scale) {
    m_bar->setFixedSize(scaled(4, scale), scaled(16, scale));
}

PanelButton::PanelButton(LineIcon icon, const QString& label, std::function<void()> onTap,
                         QWidget* parent)
    : QPushButton(label, parent), m_icon(icon) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setScale(1);
    setScaledStyle(this,
        QStringLiteral("QPushButton { background: white; border: 1px solid #DDE1EA; border-radius: "
                       "{8}; font-size: {14};"
                       " color: #1B1B1F; } QPushButton:hover { background: #EEF2FC; }"
                       " QPushButton:disabled { color: #9A9DA8; background: #F1F2F5; }"));
    // Calling an empty std::function throws, so the click is connected only when there is
    // something to run.
    if (onTap)
        connect(this, &QPushButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

void PanelButton::setScale(double scale) {
    setMinimumHeight(scaled(40, scale));
    // Drawn afresh at the new size: a line icon scaled up from its small pixmap would blur.
    const int side = scaled(18, scale);
    // The pixmap is drawn at exactly the icon size set below, 27 px at scale 1.5, so the button
    // has nothing to resample.
    setIcon(lineIcon(m_icon, side, primaryColor()));
    setIconSize(QSize(side, side));
}

SideInfoRow::SideInfoRow(LineIcon icon, const QString& label, QWidget* parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_value(QStringLiteral("-")) {
    setFixedHeight(36);
    setAccessibleName(label);
    setAccessibleDescription(m_value);
}

void SideInfoRow::setScale(double scale) {
    m_scale = scale;
    // paintEvent divides by the same scale, which brings the height back to the base: 36 at 1.25
    // is 45, and 45 / 1.25 is 36 again.
    setFixedHeight(scaled(36, scale));
    update();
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
    // Drawn at the base size in a coordinate system grown by the scale.
    p.scale(m_scale, m_scale);
    // Back to base units, rounded down: 301 real pixels at 1.5 give 200. Every coordinate below is
    // in these units.
    const int width = int(this->width() / m_scale);
    const int height = int(this->height() / m_scale);
    p.drawRoundedRect(QRectF(0, 0, width, height).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    paintLineIcon(p, m_icon, QRectF(10, 9, 18, 18), kDim);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(kDim);
    // Measured with the unscaled 13 px font, so it fits the base coordinates; the painter enlarges
    // text and positions together.
    const int labelWidth = p.fontMetrics().horizontalAdvance(m_label);
    p.drawText(QRect(36, 0, labelWidth, height), Qt::AlignVCenter, m_label);
    // The value gets what the label leaves, with 10 units of space on both sides: in a row 248
    // wide with a label of 50 it starts at 96 and has 142.
    const int valueLeft = 36 + labelWidth + 10;
    const int valueWidth = width - valueLeft - 10;
    p.setPen(kText);
    p.drawText(QRect(valueLeft, 0, valueWidth, height), Qt::AlignVCenter | Qt::AlignRight,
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
    // The animation is the only thing that changes m_tint; paintEvent derives colours, frame width
    // and check mark from it.
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_tint = v.toDouble();
        update();
    });
}

QSize ModeCard::sizeHint() const { return {scaled(248, m_scale), scaled(76, m_scale)}; }

void ModeCard::setScale(double scale) {
    m_scale = scale;
    setMinimumHeight(scaled(76, scale));
    // The size hint depends on the scale, so the parent layout has to be told to ask for it again.
    updateGeometry();
    update();
}

void ModeCard::setSelected(bool selected) {
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_animation.stop();
    // Starts from the tint reached so far, so a card deselected at 0.6 fades from 0.6 down and
    // does not jump to 1 first.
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
    // Drawn at the base size in a coordinate system grown by the scale.
    p.scale(m_scale, m_scale);
    const int width = int(this->width() / m_scale);
    const int height = int(this->height() / m_scale);
    // The pen is centred on the outline and up to 2 wide when selected, so an inset of 1 keeps the
    // whole frame inside the widget.
    const QRectF box = QRectF(0, 0, width, height).adjusted(1, 1, -1, -1);
    // The tint is the accent at 10 % over white.
    const QColor tinted = mix(QColor(Qt::white), m_accent, 0.1);
    // Two blends in a row: at m_tint 0.5 the background holds 5 % of the accent.
    p.setBrush(mix(QColor(Qt::white), tinted, m_tint));
    p.setPen(QPen(mix(QColor(0xDD, 0xE1, 0xEA), m_accent, m_tint), 1 + m_tint));
    p.drawRoundedRect(box, 10, 10);
    const QColor iconColour = mix(kDim, m_accent, m_tint);
    paintLineIcon(p, m_icon, QRectF(14, height / 2.0 - 13, 26, 26), iconColour);
    const int left = 52;
    // Room for the check mark is taken as soon as the tint leaves 0, not gradually, so the
    // subtitle wraps anew once and not on each frame. At width 248 the text has 160 units with the
    // mark and 184 without.
    const int right = width - (m_tint > 0 ? 36 : 12);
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
        // The width decides how many characters the line takes, so it must be set before textStart
        // and textLength are used.
        line.setLineWidth(right - left);
        QString part = m_subtitle.mid(line.textStart(), line.textLength());
        // Elides everything from the second line's start, not just the wrapped part, so the
        // ellipsis appears and the line is filled to its full width.
        if (lineNo == 1 && line.textStart() + line.textLength() < m_subtitle.size())
            part = fm.elidedText(m_subtitle.mid(line.textStart()), Qt::ElideRight, right - left);
        p.drawText(QRect(left, y, right - left, fm.height()), Qt::AlignLeft, part);
        y += fm.height();
    }
    layout.endLayout();
    if (m_tint > 0) {
        QColor check = m_accent;
        // The mark fades in and out with the tint.
        check.setAlphaF(float(m_tint));
        paintLineIcon(p, LineIcon::Check, QRectF(width - 32, height / 2.0 - 10, 20, 20), check);
    }
}

}  // namespace quorvel
