#pragma once

#include <functional>
#include <string>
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

}  // namespace lumera::shell
