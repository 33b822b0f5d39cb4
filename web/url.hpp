#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumera::web {

// An absolute URL as a browser's URL parser produces it, and its serialisation. Every text the
// parser accepts is stored already normalised and percent-encoded, so the accessors and href()
// return exactly what a browser's URL object would show.
class Url {
 public:
  // Parses `input` (UTF-8; ill-formed sequences count as U+FFFD), resolved against `base` when
  // one is given. Empty when the text is not a valid URL.
  static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

  // Lower case, without the colon.
  const std::string& scheme() const { return scheme_; }
  const std::string& username() const { return username_; }
  const std::string& password() const { return password_; }
  // The serialised host (a domain, a dotted IPv4 address, a bracketed IPv6 address or an
  // opaque host); empty for a URL without an authority, such as mailto:.
  const std::optional<std::string>& host() const { return host_; }
  // Empty when absent or equal to the scheme's default port.
  std::optional<std::uint16_t> port() const { return port_; }
  // The path as serialised: the segments each after a slash, or the opaque text of a URL such
  // as mailto:someone.
  std::string path() const;
  bool has_opaque_path() const { return opaque_path_.has_value(); }
  // Without the question mark; an absent query differs from an empty one.
  const std::optional<std::string>& query() const { return query_; }
  // Without the number sign.
  const std::optional<std::string>& fragment() const { return fragment_; }

  bool is_special() const;

  // Replaces the query with already-encoded text (no question mark), or removes it.
  void set_query(std::optional<std::string> encoded_query);

  std::string href() const;

 private:
  friend class UrlParser;

  std::string scheme_;
  std::string username_;
  std::string password_;
  std::optional<std::string> host_;
  std::optional<std::uint16_t> port_;
  std::optional<std::string> opaque_path_;
  std::vector<std::string> path_segments_;
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

// True for ftp, file, http, https, ws and wss, whose URLs always have a host and a path of
// segments.
bool is_special_scheme(std::string_view scheme);

// 21, 80, 443, 80 and 443 for ftp, http, https, ws and wss; empty for any other scheme.
std::optional<std::uint16_t> default_port(std::string_view scheme);

}  // namespace lumera::web
