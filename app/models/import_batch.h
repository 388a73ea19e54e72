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

}  // namespace quorvel
