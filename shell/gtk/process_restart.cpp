/*
 * Restarts the program in place: builds a null-terminated argv from the arguments and execs the
 * current executable through /proc/self/exe.
 */
#include "shell/gtk/process_restart.hpp"

#include <unistd.h>

namespace lumera::gtk {

void start_program_again(std::vector<std::string> arguments, const std::string& program_name) {
  if (arguments.empty()) arguments.push_back(program_name);
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  ::execv("/proc/self/exe", argv.data());
}

}  // namespace lumera::gtk
