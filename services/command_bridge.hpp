#pragma once

#include <memory>
#include <string>
#include <vector>

#include "services/context_menu_state.hpp"
#include "shell/application.hpp"
#include "shell/capability.hpp"
#include "shell/command.hpp"

namespace lumera::services {

// What the commands act on, as the program above names it.
struct CommandTargets {
  // The window that set_resizable and open_devtools act on.
  std::string main_window_label;
  // The program's folder inside the roaming folder, which holds the settings file.
  std::string program_folder;
};

// The native commands that the page scripts call by name. Every command answers: failures
// inside a command are swallowed, and only the shell refuses calls.
class CommandBridge {
 public:
  CommandBridge(std::shared_ptr<ContextMenuState> context_menu, CommandTargets targets);

  // The commands with their arguments' declared types, checked by the shell before any runs.
  static std::vector<shell::CommandDeclaration> declarations();

  // Every permission the commands define: one that allows each command, and ones that refuse
  // the settings commands for capabilities that want them.
  static std::vector<shell::Permission> permissions();

  // The stream that takes a command's large argument as it arrives, for the commands that have
  // one (the data URL of `download_base64`); nullptr for every other command and argument.
  std::unique_ptr<shell::ArgumentStream> stream(shell::Application& app,
                                                const shell::CommandCall& call,
                                                std::string_view streamed_key) const;

  // Runs a declared command; returns false for any other name.
  bool handle(shell::Application& app, const shell::CommandCall& call,
              const shell::Responder& respond) const;

 private:
  std::shared_ptr<ContextMenuState> context_menu_;
  CommandTargets targets_;
};

}  // namespace lumera::services
