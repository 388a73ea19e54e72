#pragma once
// The photo papers and ID-photo sizes a sheet is laid out for. Both tables are fixed; their
// order is the pickers' order and their first entry the default. Entries are compared by
// identity: the screen holds pointers into these tables.
#include <QList>
#include <QString>

namespace quorvel {

// A size in millimetres with the caption shown in its picker. The caption's text before its
// first space ("6寸", "A4", "小2寸") is the short name used in file names.
struct SheetSize {
    QString label;
    double widthMm = 0;
    double heightMm = 0;

    QString shortName() const { return label.section(QLatin1Char(' '), 0, 0); }
};

// A photo paper: the size the sheet is laid out for, and the printer's paper it goes on, as
// printers know it (6寸 is 4 × 6 inches; the sheet is centred on it).
struct Paper : SheetSize {
    double printWidthMm = 0;
    double printHeightMm = 0;
};
struct Spec : SheetSize {};

// "6寸 152×102mm" (landscape) and "A4 210×297mm" (portrait); sheets are never rotated.
const QList<Paper>& papers();
// "1寸 25×35mm", "2寸 35×49mm", "小2寸 33×48mm".
const QList<Spec>& specs();

}  // namespace quorvel
