#pragma once
// What the roster screen closes with: the student to photograph next, and whether to go on
// through the rest of the roster after it (a batch).
#include "models/student.h"

namespace quorvel {

struct RosterChoice {
    StudentPtr student;
    bool batch = false;
};

}  // namespace quorvel
