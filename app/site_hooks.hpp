#pragma once

#include <filesystem>
#include <optional>

#include "shell/application.hpp"
#include "shell/window.hpp"

namespace lumera::app {

// Where the answers to the site's permission requests are kept: beside the settings file.
std::filesystem::path site_permissions_path(
    const std::optional<std::filesystem::path>& roaming_folder);

// Gives the main window's options what its pages need from the desktop: answers to their
// permission requests, their notifications on the desktop (a click reveals the main window), and
// the unread count of their titles on the program's icons.
void attach_site_hooks(shell::Application& app, shell::WindowOptions& options);

}  // namespace lumera::app
