#pragma once
// The file name under which an exported sheet is saved. Pure, any thread.
#include <QDateTime>
#include <QString>

#include "pages/print_layout/state/sheet_sizes.h"

namespace quorvel {

// Spec short name, "_", paper short name, "_", local date yyyyMMdd, "_", time HHmmss, ".jpg":
// 1寸 on 6寸 paper at 08:15:02 on 1 March 2025 gives "1寸_6寸_20250301_081502.jpg".
QString outName(const Spec& spec, const Paper& paper, const QDateTime& localTime);

}  // namespace quorvel
