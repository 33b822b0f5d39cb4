/*
 * Starts the program: hands the command-line arguments to a GTK shell and returns the exit code of
 * app::run.
 */
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "shell/gtk/gtk_shell.hpp"

int main(int argc, char** argv) {
  lumera::gtk::GtkShellOptions options;
  options.arguments.assign(argv, argv + argc);
  auto shell = lumera::gtk::make_gtk_shell(std::move(options));
  return lumera::app::run(*shell);
}
