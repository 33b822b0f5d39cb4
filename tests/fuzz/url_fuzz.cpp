// The URL parser: whatever it accepts, it serialises to a text that parses again to the same
// serialisation. The input is one URL, or a base URL and a URL relative to it separated by the
// first line break.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "web/url.hpp"

namespace {

using lumera::fuzz::require;
using lumera::web::Url;

void check_round_trip(const Url& url) {
  const std::string href = url.href();
  const auto again = Url::parse(href);
  require(again.has_value(), "a serialised URL parses again");
  require(again->href() == href, "a serialised URL parses to the same serialisation");
  require(again->scheme() == url.scheme() && again->host() == url.host() &&
              again->port() == url.port() && again->path() == url.path() &&
              again->query() == url.query() && again->fragment() == url.fragment(),
          "a serialised URL parses to the same parts");

  // Replacing the query with itself changes nothing; removing it still leaves a URL that
  // round-trips (an opaque path may lose trailing spaces then).
  Url same = url;
  same.set_query(url.query());
  require(same.href() == href, "setting the query it has changes nothing");
  Url without = url;
  without.set_query(std::nullopt);
  const auto reparsed = Url::parse(without.href());
  require(reparsed && reparsed->href() == without.href(), "a URL without its query round-trips");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto url = Url::parse(text)) check_round_trip(*url);

  const std::size_t line_break = text.find('\n');
  if (line_break != std::string_view::npos) {
    if (const auto base = Url::parse(text.substr(0, line_break))) {
      if (const auto url = Url::parse(text.substr(line_break + 1), &*base)) check_round_trip(*url);
    }
  }
  return 0;
}
