#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/application.hpp"
#include "shell/capability.hpp"
#include "shell/command.hpp"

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

// A call whose large argument is still to come: the stream that takes it, or the refusal.
struct StreamOpening {
  std::unique_ptr<ArgumentStream> stream;  // empty when refused
  std::string error;
};

// The shell's gatekeeper in front of the program's command handler: a call runs only when its
// window and top-level origin are covered by the capability, its command is declared and
// granted, and its arguments have the declared JSON types.
class CommandDispatcher {
 public:
  CommandDispatcher(Capability capability, std::vector<CommandDeclaration> commands,
                    CommandHandler handler, StreamHandler stream_handler = {});

  // Takes the call by value: its arguments move on to the command without a copy.
  BridgeAnswer dispatch(Application& app, BridgeCall call) const;

  // The same checks for a call whose string argument `streamed_key` is left out of its
  // arguments and follows as a stream. Nothing of the command runs when they refuse. A command
  // without a stream of its own gets the argument collected and runs when it is complete.
  StreamOpening open_stream(Application& app, BridgeCall call,
                            const std::string& streamed_key) const;

  // Whether a page at `page_url` in window `window_label` may call commands at all.
  bool admits(std::string_view window_label, std::string_view page_url) const;

 private:
  bool granted(std::string_view command) const;
  // The refusal's text, or nothing when the call may run. The argument `streamed_key`, when
  // given, must be a declared string and absent from the call.
  std::optional<std::string> refusal(const BridgeCall& call, const std::string* streamed_key) const;
  BridgeAnswer run(Application& app, BridgeCall call) const;

  Capability capability_;
  std::vector<CommandDeclaration> commands_;
  CommandHandler handler_;
  StreamHandler stream_handler_;
};

}  // namespace lumera::shell
