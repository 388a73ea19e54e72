#pragma once
// Where the cells of a sheet lie: millimetres to pixels at 300 dpi, how many ID photos fit
// across and down, and the centred grid's corner. Pure functions, any thread.
#include <QPoint>

#include "pages/print_layout/state/sheet_sizes.h"

namespace quorvel {

// round(mm × 300 / 25.4), halves away from zero.
int mm2px(double mm);

constexpr int kSheetGapPx = 24;     // 2 mm between neighbouring cells
constexpr int kSheetMarginPx = 35;  // 3 mm kept free at each sheet edge

int cols(const Paper& paper, const Spec& spec);
int rows(const Paper& paper, const Spec& spec);
int perPage(const Paper& paper, const Spec& spec);

// The grid of one sheet in pixels: the sheet, the cell, how many cells and where the first
// one's top-left corner is (the grid centred inside the margins).
struct SheetGrid {
    int sheetWidth = 0;
    int sheetHeight = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int cols = 0;
    int rows = 0;
    int x0 = 0;
    int y0 = 0;

    int perPage() const { return cols * rows; }
    // Top-left corner of cell i, filled left to right, then top to bottom. cols must be > 0.
    QPoint cellOrigin(int i) const;
};

SheetGrid sheetGrid(const Paper& paper, const Spec& spec);

}  // namespace quorvel
