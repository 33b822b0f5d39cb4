#include "shell/gtk/gtk_shell.hpp"

#include <cstdio>

namespace lumera::gtk {
namespace {

class UnfinishedShell : public shell::WindowShell {
 public:
  int run(shell::ApplicationDefinition) override {
    std::fputs("Lumera: the GTK shell is not built yet\n", stderr);
    return 1;
  }
};

}  // namespace

std::unique_ptr<shell::WindowShell> make_gtk_shell(GtkShellOptions) {
  return std::make_unique<UnfinishedShell>();
}

}  // namespace lumera::gtk
