#include "web/idna.hpp"

#include <unicode/uidna.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "web/ascii.hpp"

namespace lumera::web {
namespace {

struct UidnaClose {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// The checks a browser applies: the bidirectional and joiner rules, with non-transitional
// mapping. STD3 rules stay off, so ICU keeps ASCII characters that are not letters, digits or
// hyphens; the URL parser refuses the ones a host cannot hold itself.
constexpr std::uint32_t browser_options =
    UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII;

// ICU always checks hyphen placement and DNS lengths and reports them among its errors. A
// browser does neither (CheckHyphens and VerifyDnsLength are off outside strict checking), so
// these errors do not make a domain invalid. Every other error bit does.
constexpr std::uint32_t ignored_errors =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

// One converter for the whole process: ICU's UTS #46 object is immutable once opened and may be
// used from any thread. Null when ICU cannot open it (its data missing).
const UIDNA* browser_idna() {
  static const std::unique_ptr<UIDNA, UidnaClose> idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened = uidna_openUTS46(browser_options, &status);
    if (U_FAILURE(status)) {
      uidna_close(opened);
      opened = nullptr;
    }
    return std::unique_ptr<UIDNA, UidnaClose>(opened);
  }();
  return idna.get();
}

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
  const UIDNA* idna = browser_idna();
  if (idna == nullptr) return std::nullopt;
  // ICU takes lengths as 32-bit numbers; no real host comes near that size.
  if (domain.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 4)) {
    return std::nullopt;
  }

  // Punycode is rarely longer than the UTF-8 it encodes; when it is, ICU says how much room it
  // needs and the second try has it.
  std::string out(domain.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    UErrorCode status = U_ZERO_ERROR;
    const std::int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<std::int32_t>(domain.size()),
                               out.data(), static_cast<std::int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length));
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~ignored_errors) != 0 || length == 0) {
      return std::nullopt;
    }
    out.resize(static_cast<std::size_t>(length));
    return out;
  }
  return std::nullopt;
}

}  // namespace lumera::web
