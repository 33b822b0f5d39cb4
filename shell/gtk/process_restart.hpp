#pragma once

#include <string>
#include <vector>

namespace lumera::gtk {

// Replaces this process by a new start of the same program with `arguments` (argv[0] first;
// `program_name` when the list is empty). Returns only when that failed.
void start_program_again(std::vector<std::string> arguments, const std::string& program_name);

}  // namespace lumera::gtk
