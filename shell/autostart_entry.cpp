/*
 * Writes, removes and checks an XDG autostart desktop file named after the identifier in the given
 * folder. contents() builds the entry text, quoting the executable and each argument for the Exec
 * key. enable() writes that text, disable() deletes the file, and is_enabled() reports only
 * whether a regular file exists there.
 */
#include "shell/autostart_entry.hpp"

#include <fstream>
#include <system_error>

namespace lumera::shell {

AutostartEntry::AutostartEntry(std::filesystem::path folder, std::string identifier,
                               std::string product_name, std::filesystem::path executable,
                               std::vector<std::string> arguments)
    : folder_(std::move(folder)),
      identifier_(std::move(identifier)),
      product_name_(std::move(product_name)),
      executable_(std::move(executable)),
      arguments_(std::move(arguments)) {}

std::filesystem::path AutostartEntry::file_path() const {
  return folder_ / (identifier_ + ".desktop");
}

// Example: a$b becomes "a\\$b", and a single backslash becomes four. A percent sign is doubled so
// it is not read as a field code. A newline becomes the two characters backslash and n.
std::string quote_exec_argument(std::string_view argument) {
  // Within double quotes a desktop entry reserves ", `, $ and \, each escaped by a backslash;
  // the key's own string escaping then doubles every backslash once more.
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$') {
      quoted += "\\\\";
      quoted += c;
    } else if (c == '\\') {
      quoted += "\\\\\\\\";
    } else if (c == '%') {
      quoted += "%%";
    } else if (c == '\n') {
      quoted += "\\n";
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

std::string AutostartEntry::contents() const {
  std::string exec = quote_exec_argument(executable_.string());
  for (const auto& argument : arguments_) exec += " " + quote_exec_argument(argument);
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=" +
         product_name_ +
         "\n"
         "Exec=" +
         exec +
         "\n"
         "Icon=" +
         identifier_ +
         "\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool AutostartEntry::enable() const {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  // An existing entry is truncated and replaced. A folder that could not be created shows up as a
  // failed stream.
  std::ofstream file(file_path(), std::ios::binary | std::ios::trunc);
  file << contents();
  file.flush();
  return static_cast<bool>(file);
}

bool AutostartEntry::disable() const {
  std::error_code error;
  // Removing a file that does not exist sets no error, so disabling an absent entry reports
  // success.
  std::filesystem::remove(file_path(), error);
  return !error;
}

bool AutostartEntry::is_enabled() const {
  std::error_code error;
  // The file's contents are not read, and any error reads as not enabled.
  return std::filesystem::is_regular_file(file_path(), error);
}

}  // namespace lumera::shell
