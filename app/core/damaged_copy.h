#pragma once
// Keeping a file that could not be read before it is replaced.
#include <QString>

namespace quorvel {

// Copies the file to "<path>.damaged-<yyyyMMdd_HHmmss>" beside it (with "-2", "-3" … when
// such a copy already exists, so no earlier copy is overwritten) and returns the copy's
// path; "" when it could not be copied. The file itself stays as it is.
QString keepDamagedCopy(const QString& path);

}  // namespace quorvel
