#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/window_shell.hpp"

namespace lumera::gtk {

// Where the backend keeps and finds things. Every field left empty takes the desktop's own
// folder (XDG) or behaviour; the test host fills them to run in a sandbox.
struct GtkShellOptions {
  std::optional<std::filesystem::path> config_folder;     // the XDG config folder
  std::optional<std::filesystem::path> data_folder;       // the XDG data folder
  std::optional<std::filesystem::path> cache_folder;      // the XDG cache folder
  std::optional<std::filesystem::path> downloads_folder;  // the XDG download folder
  std::optional<std::filesystem::path> autostart_folder;  // where sign-in entries live

  // Replaces launching the default handler, so that a test can see what would have opened.
  std::function<bool(const std::string& target)> opener;

  // Sends every request of the webview through this proxy ("http://host:port").
  std::string proxy_url;
  // A PEM certificate that the webview accepts for the listed hosts, beside the system's own.
  std::filesystem::path trusted_certificate;
  std::vector<std::string> trusted_certificate_hosts;

  // The argument list the program was started with, used to start it again.
  std::vector<std::string> arguments;
};

std::unique_ptr<shell::WindowShell> make_gtk_shell(GtkShellOptions options);

}  // namespace lumera::gtk
