#pragma once
// Where things stand on a check sheet page, in millimetres from the top left corner of an A4
// page: the title block, the grid of student cells (six across, five down) and the footer
// with the signature line and the page number. Pure functions, safe on any thread.
#include <QRectF>
#include <QSizeF>

namespace quorvel::class_sheet_layout {

inline constexpr QSizeF kPage{210, 297};
inline constexpr double kMargin = 12;
inline constexpr int kColumns = 6;
inline constexpr int kRows = 5;
inline constexpr int kCellsPerPage = kColumns * kRows;

// Pages for a class of `students` (one page for an empty class).
int pageCount(int students);

QRectF titleRect();     // the title line
QRectF subtitleRect();  // date and counts
QRectF footerRect();    // signature on the left, page number on the right

// Cell `index` of a page (0 … kCellsPerPage − 1, row by row) and the photo frame in it (7:9,
// as the ID photos are); under the frame the number and name, the 学号, then the failed
// checks on up to two lines.
QRectF cellRect(int index);
QRectF photoRect(int index);
QRectF nameLineRect(int index);
QRectF idLineRect(int index);
QRectF checksLineRect(int index);

}  // namespace quorvel::class_sheet_layout
