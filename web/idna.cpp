#include "web/idna.hpp"

#include <idn2.h>

#include <memory>

#include "web/ascii.hpp"

namespace lumera::web {
namespace {

struct Idn2Free {
  void operator()(char* text) const { idn2_free(text); }
};

bool is_ascii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool has_punycode_label(std::string_view domain) {
  std::size_t start = 0;
  while (start <= domain.size()) {
    const std::size_t dot = domain.find('.', start);
    const std::size_t end = dot == std::string_view::npos ? domain.size() : dot;
    if (starts_with_ascii_case_insensitive(domain.substr(start, end - start), "xn--")) return true;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return false;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  // For plain ASCII labels the mapping comes down to lower-casing, and no checks apply, so the
  // common case needs no library call at all.
  if (is_ascii(domain) && !has_punycode_label(domain)) {
    if (domain.empty()) return std::nullopt;
    return to_ascii_lower(domain);
  }
  // The library reads a NUL-terminated string; a NUL is never valid in a host anyway.
  if (domain.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string input(domain);
  char* raw_output = nullptr;
  const int status = idn2_to_ascii_8z(input.c_str(), &raw_output, IDN2_NONTRANSITIONAL);
  const std::unique_ptr<char, Idn2Free> output(raw_output);
  if (status != IDN2_OK || !output || *output == '\0') return std::nullopt;
  return std::string(output.get());
}

}  // namespace lumera::web
