#pragma once

#include <memory>
#include <vector>

#include "services/context_menu_state.hpp"
#include "shell/application.hpp"
#include "shell/command.hpp"

namespace lumera::services {

// The native commands that the page scripts call by name. Every command answers: failures
// inside a command are swallowed, and only the shell refuses calls.
class CommandBridge {
 public:
  explicit CommandBridge(std::shared_ptr<ContextMenuState> context_menu);

  // The commands with their arguments' declared types, checked by the shell before any runs.
  static std::vector<shell::CommandDeclaration> declarations();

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
};

}  // namespace lumera::services
