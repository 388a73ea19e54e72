#pragma once
// One print of composed sheets, and the printers there are to choose from.
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace quorvel {

// The printers the system offers, by name, and the one it uses by default ("" when none).
struct PrinterChoice {
    QStringList names;
    QString defaultName;
};

struct SheetPrintJob {
    QStringList sheetPaths;  // the sheets as image files, 300 pixels per inch: a page each
    QSizeF paperMm;     // width × height of the printer's paper; the sheet is centred on it
    QString printer;    // one of PrinterChoice::names
    int copies = 1;
};

}  // namespace quorvel
