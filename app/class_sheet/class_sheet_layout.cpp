/*
 * Computes the boxes of a check sheet page by plain arithmetic on the constants, with no state.
 * cellRect divides the grid area into equal cells and the photo frame is centred in its cell. The
 * name, id and checks lines then hang one below the other from the photo's bottom edge, so
 * changing one height moves what follows it.
 */
#include "class_sheet/class_sheet_layout.h"

namespace quorvel::class_sheet_layout {

namespace {

constexpr double kGridTop = 32;
constexpr double kFooterHeight = 16;
constexpr double kPhotoWidth = 24;
constexpr double kPhotoHeight = kPhotoWidth * 9 / 7;
constexpr double kPhotoTop = 1.5;  // inside the cell
constexpr double kNameLine = 4.2;
constexpr double kIdLine = 3.6;
// A cell's contents add up to 1.5 + 30.86 + 1 + 4.2 + 3.6 + 6 = 47.16 mm against a cell height of
// 47.4, so growth beyond 0.24 mm runs into the row below.
constexpr double kChecksLines = 6;  // two lines

double contentWidth() { return kPage.width() - 2 * kMargin; }

}  // namespace

int pageCount(int students) {
    // Rounds up: 30 students give 59 / 30 = 1 page, 31 give 60 / 30 = 2.
    return students <= 0 ? 1 : (students + kCellsPerPage - 1) / kCellsPerPage;
}

QRectF titleRect() { return {kMargin, kMargin, contentWidth(), 10}; }

QRectF subtitleRect() { return {kMargin, kMargin + 11, contentWidth(), 6}; }

QRectF footerRect() {
    return {kMargin, kPage.height() - kMargin - kFooterHeight + 6, contentWidth(), kFooterHeight - 6};
}

QRectF cellRect(int index) {
    const double width = contentWidth() / kColumns;
    const double height = (kPage.height() - kMargin - kFooterHeight - kGridTop) / kRows;
    return {kMargin + (index % kColumns) * width, kGridTop + (index / kColumns) * height, width, height};
}

QRectF photoRect(int index) {
    const QRectF cell = cellRect(index);
    return {cell.center().x() - kPhotoWidth / 2, cell.top() + kPhotoTop, kPhotoWidth, kPhotoHeight};
}

QRectF nameLineRect(int index) {
    const QRectF cell = cellRect(index);
    return {cell.left() + 1, photoRect(index).bottom() + 1, cell.width() - 2, kNameLine};
}

QRectF idLineRect(int index) {
    const QRectF name = nameLineRect(index);
    return {name.left(), name.bottom(), name.width(), kIdLine};
}

QRectF checksLineRect(int index) {
    const QRectF id = idLineRect(index);
    return {id.left(), id.bottom(), id.width(), kChecksLines};
}

}  // namespace quorvel::class_sheet_layout
