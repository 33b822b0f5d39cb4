#pragma once

#include <string>
#include <string_view>

namespace lumera::services {

// Prepares a link for the system browser: a redirect link of the site ("/l.php" on any host) is
// replaced by the address in its first "u" parameter, and query parameters whose names begin
// with a tracking prefix are dropped. The kept pairs are written again form-encoded, except in a
// mailto link, whose other query pieces stay exactly as written. A text that is no URL comes
// back as it is (after the unwrapping, when that applied); the fragment never changes.
std::string clean_external_url(std::string_view text);

}  // namespace lumera::services
