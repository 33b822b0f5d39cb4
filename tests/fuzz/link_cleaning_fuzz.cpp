// Link cleaning: a cleaned link that is a URL is in its serialised form and holds no tracking
// parameter, and cleaning it again changes nothing unless it is itself a redirect link.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "services/link_cleaning.hpp"
#include "web/ascii.hpp"
#include "web/form_urlencoded.hpp"
#include "web/url.hpp"

namespace {

using lumera::fuzz::require;
namespace web = lumera::web;

bool is_tracking_name(std::string_view name) {
  for (const std::string_view prefix : {"fbclid", "__cft__", "__tn__", "mibextid"}) {
    if (web::starts_with_ascii_case_insensitive(name, prefix)) return true;
  }
  return false;
}

bool is_redirect_link(const web::Url& url) {
  if (url.path() != "/l.php") return false;
  for (const auto& pair : web::parse_form_urlencoded(url.query().value_or(std::string()))) {
    if (pair.first == "u") return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string cleaned = lumera::services::clean_external_url(text);
  const auto url = web::Url::parse(cleaned);
  if (url) {
    require(url->href() == cleaned, "a cleaned URL is written in its serialised form");
    require(!url->query() || !url->query()->empty(), "an emptied query goes with its mark");
    for (const auto& pair : web::parse_form_urlencoded(url->query().value_or(std::string()))) {
      require(!is_tracking_name(pair.first), "no tracking parameter is left");
    }
    if (is_redirect_link(*url)) return 0;
  }
  require(lumera::services::clean_external_url(cleaned) == cleaned, "cleaning is stable");
  return 0;
}
