#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/application.hpp"
#include "shell/capability.hpp"
#include "shell/command.hpp"
#include "shell/facilities.hpp"
#include "shell/identity.hpp"

namespace lumera::shell {

// Runs once, on the loop's first event, before any other event is handled. A failure stops the
// process with a fatal message naming it.
using SetupStep = std::function<Status(Application& app)>;

// Gives the application-wide menu, which every window without a menu of its own (here: every
// window) shows as its menu bar. Called once while the application is built.
using AppMenuFunction = std::function<Menu(Application& app)>;

// Everything the program hands to the shell before the event loop starts.
struct ApplicationDefinition {
  std::vector<Facility> facilities;  // in registration order
  std::vector<CommandDeclaration> commands;
  CommandHandler command_handler;
  // Commands that take a large argument as a stream (media); optional.
  StreamHandler stream_handler;
  SetupStep setup;
  AppMenuFunction app_menu;
  Identity identity;
  Capability capability;
};

// The seam between the program and the platform. A backend builds the application from the
// definition, runs its event loop, and returns the process exit code.
class WindowShell {
 public:
  virtual ~WindowShell() = default;
  virtual int run(ApplicationDefinition definition) = 0;
};

}  // namespace lumera::shell
