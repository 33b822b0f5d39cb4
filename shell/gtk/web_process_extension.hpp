#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace lumera::gtk {

// Points `context` at the program's web process extension, which stops the top-level page's
// requests for web addresses outside `own_domains` before they are sent, and hands it those
// domains. Must run before the context starts its first web process. Without the extension (a
// program whose extension is missing) foreign pages are still kept out of the window, only
// later: when their answer arrives, after the request went out.
void use_web_process_extension(WebKitWebContext* context,
                               const std::vector<std::string>& own_domains);

}  // namespace lumera::gtk
