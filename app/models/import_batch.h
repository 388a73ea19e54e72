#pragma once
// What a spreadsheet import offers for review: the names of one class code, in file order,
// each with the student number the file gives for it.
#include <QList>
#include <QString>
#include <optional>

namespace quorvel {

struct ImportedStudent {
    QString name;                      // white space removed
    std::optional<QString> studentId;  // 学号, when the file has one for this row
};

struct ImportBatch {
    QString classCode;  // "71"; "" when the file gives none that can be read
    QList<ImportedStudent> students;
};

// All that an import of one file offers.
struct RosterImport {
    QList<ImportBatch> batches;
    // Cells of the name column that hold no name (TRUE, #DIV/0!, a number or date), left out.
    int skippedCells = 0;
};

}  // namespace quorvel
