#pragma once
// Keeping a file that could not be read before it is replaced.
#include <QString>

namespace quorvel {

// Copies the file to "<path>.damaged-<yyyyMMdd_HHmmss>" beside it (with "-2", "-3" … when
// such a copy already exists, so no earlier copy is overwritten) and returns the copy's
// path; "" when it could not be copied. The file itself stays as it is.
QString keepDamagedCopy(const QString& path);

// Keeps the copy and says so: "<what>已损坏，已另存为 <copy>，<outcome>" (or, when it could not
// be copied, "<what>已损坏，无法另存（<path>），<outcome>").
QString damageNotice(const QString& what, const QString& path, const QString& outcome);

}  // namespace quorvel
