/*
 * Opens a target with the desktop's default application through GIO, converting absolute paths to
 * file URIs first.
 */
#include "shell/gtk/default_handler.hpp"

#include <gio/gio.h>

#include <string>

#include "shell/gtk/gobject_ptr.hpp"

namespace lumera::gtk {

shell::Status launch_default_handler(std::string_view target) {
  std::string uri(target);
  // Only a leading slash marks a path. Anything else, including a relative path, is passed on
  // unchanged as an address. A path that g_filename_to_uri cannot convert fails.
  if (!target.empty() && target.front() == '/') {
    GCharPtr file_uri(g_filename_to_uri(uri.c_str(), nullptr, nullptr));
    if (!file_uri) return shell::Status::failure("not a usable path");
    uri = file_uri.get();
  }
  GError* raw = nullptr;
  const bool launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &raw);
  GErrorPtr error(raw);
  if (!launched) {
    g_warning("opening %s failed: %s", uri.c_str(), error ? error->message : "");
    return shell::Status::failure(error ? error->message : "not opened");
  }
  return shell::Status::ok();
}

}  // namespace lumera::gtk
