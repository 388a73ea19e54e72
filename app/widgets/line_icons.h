#pragma once
// The station's icons, drawn as lines in one colour so they follow the theme without image
// files: the title bar's window buttons and back arrow, the viewer's camera, the broken photo.
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRectF>

namespace quorvel {

enum class LineIcon {
    Back,         // arrow to the left
    Minimize,     // horizontal line
    Maximize,     // single square
    Restore,      // two overlapping squares
    Close,        // cross
    VideoCamera,  // camera body with its lens cone
    BrokenImage,  // picture torn in two
    Save,         // floppy disk
    Printer,      // printer with a sheet coming out
    IdPhoto,      // portrait-format photo with a head and shoulders
};

// Paints the icon into box (a square gives the intended proportions) in colour.
void paintLineIcon(QPainter& painter, LineIcon icon, const QRectF& box, const QColor& colour);

// The icon as a QIcon of size × size logical pixels, for buttons.
QIcon lineIcon(LineIcon icon, int size, const QColor& colour);

}  // namespace quorvel
