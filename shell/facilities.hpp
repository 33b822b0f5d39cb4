#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace lumera::shell {

class Application;

// The shell's facilities, registered in order; the shell starts them in the same order.

struct SingleInstanceFacility {
  // Told in the running instance when the program is launched again; the second launch ends.
  std::function<void(Application& app, const std::vector<std::string>& arguments,
                     const std::filesystem::path& working_directory)>
      on_second_launch;
};

struct LoggingFacility {
  // The log file is cut back once it would grow past this size.
  std::uint64_t max_file_bytes = 40000;
};

struct ClipboardFacility {};

struct AutostartFacility {
  // Arguments written into the sign-in entry.
  std::vector<std::string> arguments;
};

struct WindowStateFacility {
  std::string file_name = ".window-state.json";
};

struct OpenerFacility {};

enum class ShortcutState { Pressed, Released };

struct GlobalShortcutFacility {
  // A key in the shell's accelerator text, such as "f10"; a text it cannot read stops the start.
  std::string shortcut;
  // Given the shortcut in the shell's usual text form and whether it was pressed or released.
  std::function<void(Application& app, const std::string& shortcut, ShortcutState state)> handler;
};

using Facility =
    std::variant<SingleInstanceFacility, LoggingFacility, ClipboardFacility, AutostartFacility,
                 WindowStateFacility, OpenerFacility, GlobalShortcutFacility>;

}  // namespace lumera::shell
