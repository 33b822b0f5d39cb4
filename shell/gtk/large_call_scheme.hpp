#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace lumera::gtk {

// Registers the address scheme of the bridge's large calls with a web context. Each request
// goes to `route`, which hands it to the window whose web view made it or refuses it.
void register_large_call_scheme(WebKitWebContext* context,
                                std::function<void(WebKitURISchemeRequest*)> route);

// Answers a request of that scheme that no window takes.
void refuse_large_call(WebKitURISchemeRequest* request);

}  // namespace lumera::gtk
