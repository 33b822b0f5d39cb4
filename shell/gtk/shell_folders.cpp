/*
 * Resolves the shell's folders: a folder the options name wins, otherwise GLib's XDG folder is
 * used, and the program's own folders add the identifier below them.
 */
#include "shell/gtk/shell_folders.hpp"

#include <glib.h>

namespace lumera::gtk {
namespace {

std::filesystem::path folder_or(const std::optional<std::filesystem::path>& chosen,
                                const char* fallback) {
  return chosen ? *chosen : std::filesystem::path(fallback);
}

}  // namespace

ShellFolders::ShellFolders(const GtkShellOptions& options, std::string identifier)
    : config_(options.config_folder),
      data_(options.data_folder),
      cache_(options.cache_folder),
      downloads_(options.downloads_folder),
      autostart_(options.autostart_folder),
      identifier_(std::move(identifier)) {}

std::filesystem::path ShellFolders::config() const {
  return folder_or(config_, g_get_user_config_dir());
}

std::filesystem::path ShellFolders::autostart() const {
  // A chosen config folder moves autostart with it unless autostart is named itself: config /x
  // gives /x/autostart.
  return autostart_ ? *autostart_ : config() / "autostart";
}

std::filesystem::path ShellFolders::app_data() const {
  // With no data folder and identifier "app", this is g_get_user_data_dir()/app.
  return folder_or(data_, g_get_user_data_dir()) / identifier_;
}

std::filesystem::path ShellFolders::app_cache() const {
  return folder_or(cache_, g_get_user_cache_dir()) / identifier_;
}

std::filesystem::path ShellFolders::app_config() const { return config() / identifier_; }

std::optional<std::filesystem::path> ShellFolders::known_folder(shell::KnownFolder folder) const {
  switch (folder) {
    case shell::KnownFolder::RoamingAppData:
      // The roaming folder is the config folder itself, not the program's own folder below it.
      return config();
    case shell::KnownFolder::Downloads: {
      if (downloads_) return downloads_;
      // Downloads falls back from the option to the desktop's download folder, then to Downloads
      // in home, and only then to nothing.
      if (const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
        return std::filesystem::path(downloads);
      }
      if (const char* home = g_get_home_dir()) return std::filesystem::path(home) / "Downloads";
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace lumera::gtk
