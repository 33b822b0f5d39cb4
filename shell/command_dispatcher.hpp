#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/application.hpp"
#include "shell/command.hpp"
#include "shell/permissions.hpp"

namespace lumera::shell {

// One call that arrived over the page bridge, with what the backend knows of its sender.
struct BridgeCall {
  std::string window_label;
  // The address of the top-level document of the calling window, as the backend knows it
  // (never as the page reports it).
  std::string page_url;
  std::string command;
  nlohmann::json arguments;  // as the page sent it; anything but an object is refused
};

struct BridgeAnswer {
  bool accepted = false;
  nlohmann::json value;  // the command's answer, when accepted
  std::string error;     // the refusal's text, when not
};

// The shell's gatekeeper in front of the program's command handler: a call runs only when its
// window and top-level origin are covered by the capability, its command is declared and
// granted, and its arguments have the declared JSON types.
class CommandDispatcher {
 public:
  CommandDispatcher(Capability capability, std::vector<CommandDeclaration> commands,
                    CommandHandler handler);

  // Takes the call by value: its arguments move on to the command without a copy.
  BridgeAnswer dispatch(Application& app, BridgeCall call) const;

  // Whether a page at `page_url` in window `window_label` may call commands at all.
  bool admits(std::string_view window_label, std::string_view page_url) const;

 private:
  bool granted(std::string_view command) const;

  Capability capability_;
  std::vector<CommandDeclaration> commands_;
  CommandHandler handler_;
};

}  // namespace lumera::shell
