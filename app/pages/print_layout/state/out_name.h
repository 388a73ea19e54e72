#pragma once
// The file names under which sheets are saved or sent. Pure, any thread.
#include <QDateTime>
#include <QString>

#include "pages/print_layout/state/sheet_sizes.h"

namespace quorvel {

// "<stem>.jpg" for the only sheet; for sheet `index` (from 0) of `count` > 1 the stem gets
// "_" and the sheet's number from 1, with leading zeros up to the count's digits
// ("<stem>_03.jpg" of 12), so that the files sort in sheet order.
QString sheetFileName(const QString& stem, int index, int count);

// Spec short name, "_", paper short name, "_", local date yyyyMMdd, "_", time HHmmss, then as
// sheetFileName: 1寸 on 6寸 paper at 08:15:02 on 1 March 2025 gives
// "1寸_6寸_20250301_081502.jpg" when it is the only sheet, "1寸_6寸_20250301_081502_2.jpg"
// for the second of five.
QString outName(const Spec& spec, const Paper& paper, const QDateTime& localTime, int index,
                int count);

}  // namespace quorvel
