#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumera::shell {

// The sign-in entry: an XDG autostart desktop file that starts the program with its arguments.
class AutostartEntry {
 public:
  AutostartEntry(std::filesystem::path folder, std::string identifier, std::string product_name,
                 std::filesystem::path executable, std::vector<std::string> arguments);

  bool enable() const;
  bool disable() const;
  bool is_enabled() const;

  std::filesystem::path file_path() const;
  // The desktop entry's text, with the command line quoted as desktop entries require.
  std::string contents() const;

 private:
  std::filesystem::path folder_;
  std::string identifier_;
  std::string product_name_;
  std::filesystem::path executable_;
  std::vector<std::string> arguments_;
};

// Quotes one argument for a desktop entry's Exec key.
std::string quote_exec_argument(std::string_view argument);

}  // namespace lumera::shell
