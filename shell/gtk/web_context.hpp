#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"

namespace lumera::gtk {

// How every web view of the program reaches the network and where it keeps its data.
struct WebContextOptions {
  std::filesystem::path data_folder;   // cookies, local storage
  std::filesystem::path cache_folder;  // the HTTP cache
  std::string proxy_url;               // empty: the system's own settings
  std::filesystem::path trusted_certificate;
  std::vector<std::string> trusted_certificate_hosts;
};

// The one web context the program's windows share.
GObjectPtr<WebKitWebContext> make_web_context(const WebContextOptions& options);

}  // namespace lumera::gtk
