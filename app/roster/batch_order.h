#pragma once
// Who a batch photographs next: the first unphotographed record in roster order, of one class
// when the batch is limited to it. Pure functions, any thread.
#include <QList>
#include <QString>

#include "models/student.h"

namespace quorvel {

// The first record of `roster` that is not photographed, is not `except` (the record just
// photographed, whose mark may have failed) and, when `classCode` is not empty, belongs to
// that class; null when there is none.
StudentPtr nextToPhotograph(const QList<StudentPtr>& roster, const QString& classCode,
                            const StudentPtr& except = nullptr);

}  // namespace quorvel
