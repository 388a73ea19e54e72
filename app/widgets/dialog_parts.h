#pragma once
// The pieces every dialog is made of, so that they all look alike: the title, a paragraph,
// a text button and a filled button. Each control's accessible name is its text.
#include <QString>

class QBoxLayout;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvel {

QLabel* dialogTitle(const QString& text);
// Left-aligned, wrapped, selectable with the mouse; in 14-pixel grey unless told otherwise.
QLabel* dialogText(const QString& text, int pixelSize = 14,
                   const QString& colour = QStringLiteral("#45464F"));
// A flat button in the theme's primary colour.
QPushButton* textButton(const QString& text);
// A filled button in the theme's primary colour (the application root's style sheet).
QPushButton* filledButton(const QString& text);
// A drop-down picker under its caption, both added to `layout`; the caption is the picker's
// accessible name and its buddy.
QComboBox* addCaptionedPicker(QBoxLayout* layout, const QString& caption);

}  // namespace quorvel
