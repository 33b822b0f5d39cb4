#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lumera::web {

// Parses the host part of a URL and returns its serialisation: a lower-case ASCII domain, an
// IPv4 address in dotted decimal, an IPv6 address in brackets in its shortest form, or, for a
// scheme that is not special, an opaque host kept as written with controls and non-ASCII
// percent-encoded. Empty when the text is not a valid host.
std::optional<std::string> parse_host(std::string_view input, bool special_scheme);

// Every number form a browser accepts: up to four parts in decimal, octal (leading 0) or hex
// (leading 0x), the last part filling the remaining bytes.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input);

std::string serialize_ipv4(std::uint32_t address);

// Without the brackets.
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address);

}  // namespace lumera::web
