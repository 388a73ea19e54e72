#pragma once
// Class lists from spreadsheet files (.xlsx or .csv, told apart by their bytes, not their
// names): the names found in the file, one batch per class code in the order the codes
// first appear, each student with the 学号 the file gives for it. The roster is not touched.
//
// A pure function over the file, safe on any thread; the station runs it off the UI thread.
#include <QList>
#include <QString>

#include "models/import_batch.h"

namespace quorvel {

// Throws std::runtime_error with one operator text when the file cannot be imported: not
// found, not a spreadsheet, a CSV in an encoding that cannot be read, an old .xls,
// password-protected, damaged, beyond the limits of a class list, empty, or without a name
// column or names.
RosterImport importRoster(const QString& path);

}  // namespace quorvel
