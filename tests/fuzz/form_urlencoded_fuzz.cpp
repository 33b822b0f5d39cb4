// Form-encoded text: the pairs read from any text are valid UTF-8, and writing them and reading
// them back gives the same pairs and the same text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.hpp"
#include "web/form_urlencoded.hpp"
#include "web/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using lumera::fuzz::require;
  namespace web = lumera::web;

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto pairs = web::parse_form_urlencoded(text);
  for (const auto& [name, value] : pairs) {
    require(web::is_valid_utf8(name) && web::is_valid_utf8(value), "decoded pairs are UTF-8");
  }
  const std::string written = web::serialize_form_urlencoded(pairs);
  const auto read_back = web::parse_form_urlencoded(written);
  require(read_back == pairs, "written pairs read back the same");
  require(web::serialize_form_urlencoded(read_back) == written, "writing is stable");
  return 0;
}
