#pragma once
// The process's command-line arguments as the application module receives them.
#include <string>
#include <vector>

namespace quorvel::host {

// Every argument after the program's own name, converted to UTF-8, in order. An argument that
// is not valid UTF-16 (an unpaired surrogate) becomes "" and keeps its position; a command
// line that cannot be split gives no arguments.
std::vector<std::string> startArguments();

}  // namespace quorvel::host
