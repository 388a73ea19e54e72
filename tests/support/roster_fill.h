#pragma once
// A test's roster made afresh: `students` students 学生1, 学生2, … of class 71, the first
// `photographed` of them with a photo. Any roster, settings file or folder a failed test left
// in their place is removed first.
namespace quorvel {
class RosterService;
}

namespace quorvel::test {

void fillRoster(RosterService& store, int students, int photographed = 0);

}  // namespace quorvel::test
