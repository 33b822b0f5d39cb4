#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumera::shell {

class Application;

// How a command declares each argument; the shell checks calls against these declarations
// before any command code runs.
enum class ArgumentType {
  String,        // a JSON string, required
  Boolean,       // a JSON boolean, required
  StringOrNull,  // a JSON string or null; an absent member counts as null
};

struct ArgumentDeclaration {
  std::string key;
  ArgumentType type = ArgumentType::String;
};

struct CommandDeclaration {
  std::string name;
  std::vector<ArgumentDeclaration> arguments;
};

struct CommandCall {
  std::string name;
  nlohmann::json arguments;  // an object whose declared members have been checked
};

using Responder = std::function<void(nlohmann::json answer)>;

// Runs an admitted call and answers through the responder; returns false for a name it does not
// handle, which the shell then rejects.
using CommandHandler =
    std::function<bool(Application& app, const CommandCall& call, const Responder& respond)>;

// A call's large string argument, received in pieces while the rest of the call waits, so that
// it is never held whole. write() and finish() run off the main thread, one at a time and in
// order; complete() runs on the main thread once finish() has returned and gives the command's
// answer.
class ArgumentStream {
 public:
  virtual ~ArgumentStream() = default;
  // The next piece of the argument's UTF-8 text, cut anywhere.
  virtual void write(std::string_view piece) = 0;
  // The argument is complete: the command's heavy work ends here.
  virtual void finish() = 0;
  // The command's remaining main-thread effects, and its answer.
  virtual nlohmann::json complete() = 0;
};

// Starts an admitted call whose argument `streamed_key` will arrive as a stream. Returns nullptr
// when the command takes no stream for that argument; the shell then collects the argument and
// runs the command through the ordinary handler.
using StreamHandler = std::function<std::unique_ptr<ArgumentStream>(
    Application& app, const CommandCall& call, std::string_view streamed_key)>;

}  // namespace lumera::shell
