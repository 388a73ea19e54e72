#pragma once
// The station's icons, drawn as lines in one colour so they follow the theme without image
// files: the title bar's window buttons and back arrow, the viewer's camera, the broken photo,
// and the symbols of the roster screens and the capture side panel.
#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QRectF>

namespace quorvel {

enum class LineIcon {
    Back,           // arrow to the left
    Minimize,       // horizontal line
    Maximize,       // single square
    Restore,        // two overlapping squares
    Close,          // cross
    VideoCamera,    // camera body with its lens cone
    BrokenImage,    // picture torn in two
    Camera,         // still camera: body, lens, viewfinder bump
    CameraGroup,    // two people behind a small camera
    CameraSwitch,   // camera with two turning arrows
    Sparkle,        // four-pointed star with a small one beside it
    DeleteOutline,  // waste bin
    Scanner,        // page inside four scanning corners
    PhotoLibrary,   // picture with a second one behind it
    NotePen,        // page with lines and a pen across it
    School,         // building with a gable and a flag
    Plus,           // plus sign
    Check,          // check mark
    DragHandle,     // three short horizontal lines
    Search,         // magnifying glass
    Person,         // head and shoulders
    Grid,           // four squares
    OpenFolder,     // folder with an open flap
    Monitor,        // screen on a stand
    Speedometer,    // dial with a needle
    Bolt,           // lightning bolt
    Box,            // parcel
    Diagnostics,    // page with a pulse line
    Save,           // floppy disk
    Printer,        // printer with a sheet coming out
    IdPhoto,        // portrait-format photo with a head and shoulders
    Table,          // sheet of cells: a frame with a header row and a first column
};

// Paints the icon into box (a square gives the intended proportions) in colour.
void paintLineIcon(QPainter& painter, LineIcon icon, const QRectF& box, const QColor& colour);

// The icon as a QIcon of size × size logical pixels, for buttons.
QIcon lineIcon(LineIcon icon, int size, const QColor& colour);

}  // namespace quorvel
