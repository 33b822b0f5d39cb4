/*
 * Checks each page bridge call against the capability and the declared commands before it reaches
 * the program's handler. Both dispatch and open_stream go through refusal, which tests in a fixed
 * order: first window and top-level origin (admits), then that the command is declared, then that
 * it is granted, and last the argument types. A plain call then goes through run, which turns the
 * handler's respond callback into a BridgeAnswer. A streamed call goes to the stream handler if
 * that handler takes it. Otherwise a CollectedArgument buffers the text and calls run once the
 * stream is complete.
 */
#include "shell/command_dispatcher.hpp"

#include <algorithm>

#include "web/domain.hpp"
#include "web/url.hpp"

namespace lumera::shell {
namespace {

// A pattern starting with "*." is matched by web::is_subdomain_of against the rest of the pattern,
// so "*.example.org" is tested against "example.org". Any other pattern must equal the host
// exactly.
bool host_matches(std::string_view host, std::string_view pattern) {
  if (pattern.starts_with("*.")) return web::is_subdomain_of(host, pattern.substr(2));
  return host == pattern;
}

// Gives the wording for refusal messages. The switch has no default, so the final return covers a
// value outside the enumerators.
const char* type_name(ArgumentType type) {
  switch (type) {
    case ArgumentType::String:
      return "a string";
    case ArgumentType::Boolean:
      return "a boolean";
    case ArgumentType::StringOrNull:
      return "a string or null";
  }
  return "a value";
}

// A member missing from the arguments arrives as a null pointer. It fails String and Boolean but
// satisfies StringOrNull, which makes that type optional as well. An explicit JSON null passes
// only StringOrNull.
bool has_type(const nlohmann::json* value, ArgumentType type) {
  switch (type) {
    case ArgumentType::String:
      return value != nullptr && value->is_string();
    case ArgumentType::Boolean:
      return value != nullptr && value->is_boolean();
    case ArgumentType::StringOrNull:
      return value == nullptr || value->is_string() || value->is_null();
  }
  return false;
}

// Builds an answer that is not accepted, with a null value and the given error text.
BridgeAnswer refuse(std::string error) { return {false, nullptr, std::move(error)}; }

}  // namespace

CommandDispatcher::CommandDispatcher(Capability capability,
                                     std::vector<CommandDeclaration> commands,
                                     CommandHandler handler, StreamHandler stream_handler)
    : capability_(std::move(capability)),
      commands_(std::move(commands)),
      handler_(std::move(handler)),
      stream_handler_(std::move(stream_handler)) {}

bool CommandDispatcher::admits(std::string_view window_label, std::string_view page_url) const {
  if (std::ranges::find(capability_.windows, window_label) == capability_.windows.end()) {
    return false;
  }
  const auto url = web::Url::parse(page_url);
  if (!url || !url->host()) return false;
  return std::ranges::any_of(capability_.origins, [&](const OriginPattern& origin) {
    return url->scheme() == origin.scheme && !url->port() &&
           host_matches(*url->host(), origin.host);
  });
}

// Walks the granted identifiers in order and resolves each to the first permission with that
// identifier. Identifiers without a permission, or whose permission names another command, are
// skipped. A matching Deny returns false at once, even after an Allow. With no matching permission
// at all, the command is not granted.
bool CommandDispatcher::granted(std::string_view command) const {
  bool allowed = false;
  for (const auto& identifier : capability_.granted) {
    const auto permission = std::ranges::find_if(
        capability_.permissions, [&](const Permission& p) { return p.identifier == identifier; });
    if (permission == capability_.permissions.end() || permission->command != command) continue;
    if (permission->effect == PermissionEffect::Deny) return false;
    allowed = true;
  }
  return allowed;
}

std::optional<std::string> CommandDispatcher::refusal(const BridgeCall& call,
                                                      const std::string* streamed_key) const {
  // The page check runs before the lookup. A page that is not admitted therefore gets the same
  // message whether or not the command exists.
  if (!admits(call.window_label, call.page_url)) {
    return "command " + call.command + " not allowed from this page";
  }
  const auto declaration = std::ranges::find_if(
      commands_, [&](const CommandDeclaration& d) { return d.name == call.command; });
  if (declaration == commands_.end()) return "command " + call.command + " not found";
  if (!granted(call.command)) return "command " + call.command + " not allowed";
  if (!call.arguments.is_object()) {
    return "invalid args for command " + call.command + ": expected an object";
  }
  // Only declared arguments are checked. Extra members the page sent are not examined and pass on
  // to the handler unchanged.
  for (const auto& argument : declaration->arguments) {
    const auto member = call.arguments.find(argument.key);
    const nlohmann::json* value = member == call.arguments.end() ? nullptr : &*member;
    // The streamed argument must be declared as a String and must be absent from the arguments,
    // because its value is filled in from the stream later.
    if (streamed_key != nullptr && argument.key == *streamed_key) {
      if (argument.type != ArgumentType::String || value != nullptr) {
        return "invalid args `" + argument.key + "` for command `" + call.command +
               "`: it cannot be streamed";
      }
      continue;
    }
    if (!has_type(value, argument.type)) {
      return "invalid args `" + argument.key + "` for command `" + call.command + "`: expected " +
             type_name(argument.type);
    }
  }
  // A streamed key that matches no declared argument is caught here. The loop above cannot catch
  // it because it only visits declared keys.
  if (streamed_key != nullptr &&
      std::ranges::none_of(declaration->arguments, [&](const ArgumentDeclaration& argument) {
        return argument.key == *streamed_key;
      })) {
    return "invalid args `" + *streamed_key + "` for command `" + call.command +
           "`: no such argument";
  }
  return std::nullopt;
}

BridgeAnswer CommandDispatcher::dispatch(Application& app, BridgeCall call) const {
  // Passing nullptr means no argument is streamed, so every declared argument is type-checked.
  if (auto error = refusal(call, nullptr)) return refuse(std::move(*error));
  return run(app, std::move(call));
}

// The handler answers through respond and returns whether it handled the command. If it returns
// true without calling respond, the call is accepted with a null value. If it calls respond
// several times, only the last value is kept.
BridgeAnswer CommandDispatcher::run(Application& app, BridgeCall call) const {
  BridgeAnswer answer{true, nullptr, {}};
  bool answered = false;
  const Responder respond = [&](nlohmann::json value) {
    answer.value = std::move(value);
    answered = true;
  };
  // A missing handler and a handler that returns false give the same refusal. call.command is
  // still intact here because only the arguments were moved into the CommandCall.
  if (!handler_ || !handler_(app, CommandCall{call.command, std::move(call.arguments)}, respond)) {
    return refuse("command " + call.command + " not handled");
  }
  if (!answered) answer.value = nullptr;
  return answer;
}

namespace {

// Gathers a streamed argument for a command that has no stream of its own, and runs the command
// with it once it is complete.
class CollectedArgument final : public ArgumentStream {
 public:
  using Run = std::function<BridgeAnswer(BridgeCall)>;
  CollectedArgument(BridgeCall call, std::string key, Run run)
      : call_(std::move(call)), key_(std::move(key)), run_(std::move(run)) {}

  // Pieces are appended in the order they are written. finish has nothing to do, because the text
  // is only used in complete.
  void write(std::string_view piece) override { text_.append(piece); }
  void finish() override {}
  // Stores the collected text under the streamed key and runs the call, returning only the
  // answer's value. complete moves call_ and text_, so it must be called at most once.
  nlohmann::json complete() override {
    call_.arguments[key_] = std::move(text_);
    // The call passed every check when it was opened; what remains is the command's answer.
    return run_(std::move(call_)).value;
  }

 private:
  BridgeCall call_;
  std::string key_;
  Run run_;
  std::string text_;
};

}  // namespace

// refusal receives streamed_key here so the key is validated as a declared string that is absent
// from the call. The stream handler gets a copy of the arguments because call is still needed for
// the fallback. A null stream from the handler means the command has no stream of its own.
StreamOpening CommandDispatcher::open_stream(Application& app, BridgeCall call,
                                             const std::string& streamed_key) const {
  if (auto error = refusal(call, &streamed_key)) return {nullptr, std::move(*error)};
  if (stream_handler_) {
    if (auto stream =
            stream_handler_(app, CommandCall{call.command, call.arguments}, streamed_key)) {
      return {std::move(stream), {}};
    }
  }
  // The fallback keeps the whole call and runs the ordinary handler from complete. The lambda
  // captures this and app by reference, so both must outlive the returned stream.
  return {std::make_unique<CollectedArgument>(
              std::move(call), streamed_key,
              [this, &app](BridgeCall collected) { return run(app, std::move(collected)); }),
          {}};
}

}  // namespace lumera::shell
