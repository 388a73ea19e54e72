#pragma once
// What the roster screen closes with: the student to photograph next, and whether to go on
// through the rest of the roster after it (a batch), of one class only when `batchClass` names
// it.
#include <QString>

#include "models/student.h"

namespace quorvel {

struct RosterChoice {
    StudentPtr student;
    bool batch = false;
    QString batchClass;  // "" for the whole roster
};

}  // namespace quorvel
