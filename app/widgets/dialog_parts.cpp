#include "widgets/dialog_parts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "widgets/captioned_picker_accessible.h"

namespace quorvel {

namespace {
QPushButton* button(const QString& text) {
    auto* button = new QPushButton(text);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(40);
    return button;
}
}  // namespace

QLabel* dialogTitle(const QString& text) {
    auto* title = new QLabel(text);
    title->setWordWrap(true);
    // Without this QLabel guesses the format, and a text that looks like markup would be rendered
    // instead of shown as written.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 20px; color: #1B1B1F;"));
    return title;
}

QLabel* dialogText(const QString& text, int pixelSize, const QString& colour) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("font-size: %1px; color: %2;").arg(pixelSize).arg(colour));
    return label;
}

QPushButton* textButton(const QString& text) {
    QPushButton* flat = button(text);
    flat->setFlat(true);
    // The hover radius of 20 is half the 40-pixel minimum height set by button(), which gives
    // fully round ends at that height.
    flat->setStyleSheet(QStringLiteral(
        "QPushButton { color: palette(link); border: none; padding: 0 14px; font-size: 15px; }"
        "QPushButton:hover { background: rgba(45, 108, 223, 20); border-radius: 20px; }"));
    return flat;
}

QPushButton* filledButton(const QString& text) {
    QPushButton* filled = button(text);
    // The look comes from a style sheet rule that matches this property; setDefault makes Enter
    // press the button in a dialog.
    filled->setProperty("filled", true);
    filled->setDefault(true);
    return filled;
}

QComboBox* addCaptionedPicker(QBoxLayout* layout, const QString& caption) {
    auto* label = new QLabel(caption);
    label->setStyleSheet(QStringLiteral("color: #44474F; font-size: 13px;"));
    auto* picker = new QComboBox;
    markCaptionedPicker(picker);
    picker->setAccessibleName(caption);
    picker->setMinimumHeight(36);
    label->setBuddy(picker);
    layout->addWidget(label);
    layout->addWidget(picker);
    return picker;
}

}  // namespace quorvel
