#pragma once

// What the program and its web process extension (shell/gtk/web_process) tell each other.

namespace lumera::gtk {

// Initialization data of the extension: an array of strings ("as"), the domains whose pages
// may load as the top-level document (each domain and its subdomains).
inline constexpr const char* kOwnDomainsType = "as";

// Sent by the extension to the web view when it stopped the top-level document's request for
// a web address outside those domains, before the request left. Parameter: the address ("s").
inline constexpr const char* kStoppedNavigationMessage = "lumera.stopped-top-level-request";

// What the stopped request is turned into: an address no one serves, so that the load fails at
// once without a byte sent. (A request cancelled outright before its first send would have
// WebKit show an empty document in the window instead of keeping the page.)
inline constexpr const char* kStoppedRequestAddress = "lumera-stopped:";

}  // namespace lumera::gtk
