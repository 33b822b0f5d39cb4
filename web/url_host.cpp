/*
 * Turns the host text of a URL into its canonical serialised form. A leading '[' sends the text to
 * the IPv6 parser and back out through the IPv6 serialiser. A non-special scheme keeps an opaque
 * host, which is checked for forbidden characters and percent-encoded. A special scheme has its
 * host percent-decoded, repaired as UTF-8 and converted to ASCII, then checked for forbidden
 * characters. If that host's last label is numeric, it must also parse as IPv4 and is reserialised
 * in dotted decimal.
 */
#include "web/url_host.hpp"

#include <vector>

#include "web/ascii.hpp"
#include "web/idna.hpp"
#include "web/percent_encoding.hpp"
#include "web/utf8_replacement.hpp"

namespace lumera::web {
namespace {

// Opaque hosts are rejected on these characters alone; '%' and the other control bytes pass here
// and are handled by percent-encoding.
bool is_forbidden_host_code_point(char c) {
  switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// Domains also reject '%', every C0 control byte and DEL, on top of the host set.
bool is_forbidden_domain_code_point(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return is_forbidden_host_code_point(c) || byte <= 0x1F || c == '%' || byte == 0x7F;
}

// Always returns at least one part, since empty text gives one empty part, so callers may use
// back() without checking. "a..b." splits to "a", "", "b", "".
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// One part of an IPv4 address. Values beyond 32 bits are kept as "too large" rather than
// wrapped, since only their size matters from then on.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  // A bare "0x" leaves nothing to read, so the loop is skipped and it parses as 0. A single "0"
  // stays decimal.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // Capping before each multiply keeps value * 16 + digit far below 2^64, and the cap stays above
  // every limit that parse_ipv4 accepts.
  constexpr std::uint64_t too_large = std::uint64_t{1} << 40;
  std::uint64_t value = 0;
  for (const char c : input) {
    int digit = 0;
    if (radix == 16 && is_ascii_hex_digit(c)) {
      digit = hex_digit_value(c);
    } else if (radix == 10 && is_ascii_digit(c)) {
      digit = c - '0';
    } else if (radix == 8 && c >= '0' && c <= '7') {
      digit = c - '0';
    } else {
      return std::nullopt;
    }
    value = value * radix + digit;
    if (value > too_large) value = too_large;
  }
  return value;
}

// True when the last dot-separated part (a trailing empty one aside) is a number, which makes
// the whole host an IPv4 address that must then parse as one.
bool ends_in_a_number(std::string_view domain) {
  std::vector<std::string_view> parts = split_on_dots(domain);
  // "example." drops its trailing empty label. An empty domain gives a single empty part and is
  // not a number.
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty()) {
    bool all_digits = true;
    for (const char c : last) all_digits = all_digits && is_ascii_digit(c);
    // A digits-only label counts even when parse_ipv4_number would reject it. "09" reads as octal
    // and fails, so such a host is then refused by parse_ipv4 rather than kept as a domain.
    if (all_digits) return true;
  }
  // Hex labels such as "0x1f", and even a bare "0x", also count as numbers.
  return parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_opaque_host(std::string_view input) {
  for (const char c : input) {
    if (is_forbidden_host_code_point(c)) return std::nullopt;
  }
  std::string out;
  // Only the forbidden set above causes rejection; everything else is kept and encoded.
  append_percent_encoded(out, input, PercentEncodeSet::c0_control);
  return out;
}

}  // namespace

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dots(input);
  // Only one trailing dot is dropped. "1.2.3.4.." keeps an empty fifth part and fails.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    // An empty part, as in "1..2", fails here.
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t last = numbers.back();
  // The last number fills the bytes left over: below 2^32 when alone, below 2^8 with four parts.
  // For "1.65536" the limit is 2^24, so it is accepted.
  if (last >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    // Earlier numbers go to the top bytes in order. "1.65536" gives (1 << 24) + 65536, serialised
    // as 1.1.0.0.
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t index) -> char {
    return index < input.size() ? input[index] : '\0';
  };
  const auto at_end = [&] { return pointer >= input.size(); };

  // A leading ':' is allowed only as "::". The compression point then sits after piece 0.
  if (at(pointer) == ':' && !at_end()) {
    if (at(pointer + 1) != ':' || pointer + 1 >= input.size()) return std::nullopt;
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (!at_end()) {
    if (piece_index == 8) return std::nullopt;
    // Reached only right after a ':' separator was consumed, so this is the "::" in the middle. A
    // second one is an error.
    if (at(pointer) == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // At most four hex digits are read. A fifth leaves a hex digit in place, which the checks
    // below reject.
    while (length < 4 && !at_end() && is_ascii_hex_digit(at(pointer))) {
      value = value * 16 + hex_digit_value(at(pointer));
      ++pointer;
      ++length;
    }
    if (!at_end() && at(pointer) == '.') {
      // The last 32 bits written as a dotted IPv4 address.
      if (length == 0) return std::nullopt;
      // Rewinds so that the digits just read as hex are read again as the first decimal IPv4
      // number.
      pointer -= length;
      // The embedded IPv4 address needs two free pieces.
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (!at_end()) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (at_end() || !is_ascii_digit(at(pointer))) return std::nullopt;
        while (!at_end() && is_ascii_digit(at(pointer))) {
          const unsigned number = at(pointer) - '0';
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        // Each pair of IPv4 numbers fills one 16-bit piece.
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (!at_end() && at(pointer) == ':') {
      ++pointer;
      // A single trailing ':' after a piece, as in "1:", is an error.
      if (at_end()) return std::nullopt;
    } else if (!at_end()) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // Moves the pieces written after the compression point to the end of the array. For "1::2",
    // the array [1,2,0,…] with compress 1 becomes [1,0,0,0,0,0,0,2].
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  // The most significant byte is written first.
  for (int shift = 24; shift >= 0; shift -= 8) {
    out += std::to_string((address >> shift) & 0xFF);
    if (shift > 0) out.push_back('.');
  }
  return out;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is written as "::".
  std::optional<std::size_t> compress;
  // Starting at 1 means only runs of two or more zero pieces compress. The strict '>' keeps the
  // first run among equals. For [1,0,0,2,0,0,0,3] the run at 4 wins, giving "1:0:0:2::3".
  std::size_t longest = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t run = 0;
    while (i + run < 8 && address[i + run] == 0) ++run;
    if (run > longest) {
      longest = run;
      compress = i;
    }
    i += run > 0 ? run : 1;
  }
  constexpr char digits[] = "0123456789abcdef";
  std::string out;
  bool ignore_zero = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress == i) {
      // Only at index 0 are both colons written here; otherwise the previous piece already wrote
      // one.
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    bool leading = true;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (address[i] >> shift) & 0xF;
      // Leading zero digits are dropped, but the last digit always prints, so a zero piece is "0".
      if (leading && digit == 0 && shift > 0) continue;
      leading = false;
      out.push_back(digits[digit]);
    }
    if (i != 7) out.push_back(':');
  }
  return out;
}

std::optional<std::string> parse_host(std::string_view input, bool special_scheme) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    std::string bracketed = "[";
    bracketed += serialize_ipv6(*address);
    bracketed += ']';
    return bracketed;
  }
  // Non-special schemes skip decoding and IDNA entirely.
  if (!special_scheme) return parse_opaque_host(input);

  // Percent-decoding comes first, so encoded bytes are decoded too, and any invalid UTF-8 they
  // form becomes U+FFFD before the ASCII conversion.
  const std::string domain = replace_invalid_utf8(percent_decode(input));
  auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::nullopt;
  // The check runs on the ASCII form, since decoding may have produced forbidden characters.
  for (const char c : *ascii_domain) {
    if (is_forbidden_domain_code_point(c)) return std::nullopt;
  }
  if (ends_in_a_number(*ascii_domain)) {
    const auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::nullopt;
    return serialize_ipv4(*address);
  }
  return ascii_domain;
}

}  // namespace lumera::web
