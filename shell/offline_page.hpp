#pragma once

#include <string>
#include <string_view>

namespace lumera::shell {

// Why the site's own page could not be loaded, as far as the user can act on it.
enum class OfflineReason {
  NoConnection,        // no network, the name could not be resolved, nothing answered
  NoSecureConnection,  // the connection was made but could not be secured
  NoAnswer,            // anything else that failed before the page arrived
};

// The program's own page shown instead of the site when the site cannot be reached: what
// happened, the error's own words in small print, and a Retry link to `retry_address`. It is
// plain HTML in the program's colours, with no script of its own.
std::string offline_page_html(OfflineReason reason, std::string_view retry_address,
                              std::string_view error_text);

// `text` with the characters that mean markup replaced by references, for element text and
// quoted attribute values.
std::string escape_html(std::string_view text);

}  // namespace lumera::shell
