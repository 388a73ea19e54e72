/*
 * Turns a paper and a photo size into pixel geometry. sheetGrid rounds each length to whole
 * pixels, counts the cells along both axes and centres the block they form; cellOrigin then steps
 * through that block from its corner.
 */
#include "pages/print_layout/state/sheet_grid.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// How many cells of `cell` pixels fit into `sheet` pixels with the margins and gaps.
int fitting(int sheet, int cell) {
    // n cells need only n - 1 gaps, so one gap is added to the room before dividing by cell plus
    // gap: 1795 px of sheet and a 295 px cell give 1749 / 319 = 5. A cell larger than the room
    // gives 0.
    return std::max(0, (sheet - 2 * kSheetMarginPx + kSheetGapPx) / (cell + kSheetGapPx));
}
}  // namespace

int mm2px(double mm) { return int(std::lround(mm * 300.0 / 25.4)); }

int cols(const Paper& paper, const Spec& spec) {
    return fitting(mm2px(paper.widthMm), mm2px(spec.widthMm));
}

int rows(const Paper& paper, const Spec& spec) {
    return fitting(mm2px(paper.heightMm), mm2px(spec.heightMm));
}

int perPage(const Paper& paper, const Spec& spec) { return cols(paper, spec) * rows(paper, spec); }

QPoint SheetGrid::cellOrigin(int i) const {
    const int c = i % cols;
    const int r = i / cols;
    return {x0 + c * (cellWidth + kSheetGapPx), y0 + r * (cellHeight + kSheetGapPx)};
}

SheetGrid sheetGrid(const Paper& paper, const Spec& spec) {
    SheetGrid grid;
    grid.sheetWidth = mm2px(paper.widthMm);
    grid.sheetHeight = mm2px(paper.heightMm);
    grid.cellWidth = mm2px(spec.widthMm);
    grid.cellHeight = mm2px(spec.heightMm);
    grid.cols = cols(paper, spec);
    grid.rows = rows(paper, spec);
    const int m = kSheetMarginPx;
    const int g = kSheetGapPx;
    // Half the leftover room goes before the grid: 1795 - 70 - 5 * 295 - 4 * 24 = 154, so x0 = 35
    // + 77 = 112.
    grid.x0 = m + (grid.sheetWidth - 2 * m - grid.cellWidth * grid.cols - g * (grid.cols - 1)) / 2;
    grid.y0 = m + (grid.sheetHeight - 2 * m - grid.cellHeight * grid.rows - g * (grid.rows - 1)) / 2;
    return grid;
}

}  // namespace quorvel
