#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shell/application.hpp"
#include "shell/gtk/gtk_shell.hpp"

namespace lumera::gtk {

// Where the shell keeps things: the folders the options name, else the desktop's own (XDG).
class ShellFolders {
 public:
  ShellFolders(const GtkShellOptions& options, std::string identifier);

  std::filesystem::path config() const;
  std::filesystem::path autostart() const;
  // The program's own folders inside the data, cache and config folders.
  std::filesystem::path app_data() const;
  std::filesystem::path app_cache() const;
  std::filesystem::path app_config() const;

  std::optional<std::filesystem::path> known_folder(shell::KnownFolder folder) const;

 private:
  std::optional<std::filesystem::path> config_;
  std::optional<std::filesystem::path> data_;
  std::optional<std::filesystem::path> cache_;
  std::optional<std::filesystem::path> downloads_;
  std::optional<std::filesystem::path> autostart_;
  std::string identifier_;
};

}  // namespace lumera::gtk
