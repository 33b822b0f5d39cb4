/*
 * Parses and serialises URLs. Url::parse first repairs ill-formed UTF-8, trims controls and spaces
 * from both ends, and removes tabs and line breaks. It then hands the text to UrlParser, whose
 * run() calls step() once for each byte and once more at the end of input. Each step reads the
 * byte at pointer_ under the current state and adds it to buffer_ or to a field of url_. A step
 * may also switch state and move pointer_ back, so the next state reads the same byte again. Hosts
 * go through parse_host, and href() puts the stored parts back together.
 */
#include "web/url.hpp"

#include <cstddef>

#include "web/ascii.hpp"
#include "web/percent_encoding.hpp"
#include "web/url_host.hpp"
#include "web/utf8_replacement.hpp"

namespace lumera::web {
namespace {

// Reading the char as unsigned puts every non-ASCII byte above 0x20, so only space and the C0
// controls are trimmed.
bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// Browsers ignore surrounding controls and spaces, and tabs and line breaks anywhere, so that
// an address copied across several lines still works.
std::string strip_input(std::string_view input) {
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  // Only tab, line feed and carriage return are removed from the middle; other controls inside the
  // text stay.
  std::string out;
  out.reserve(input.size());
  for (const char c : input) {
    if (!is_tab_or_newline(c)) out.push_back(c);
  }
  return out;
}

// Accepts a letter followed by a colon or a vertical bar, such as "C|"; the normalized form below
// accepts only the colon.
bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(text[0]) && text[1] == ':';
}

// Requires the drive letter to be the whole text or to be followed by a slash, backslash, question
// mark or number sign. So "c:/x" counts and "c:x" does not.
bool starts_with_windows_drive_letter(std::string_view text) {
  if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
  if (text.size() == 2) return true;
  const char third = text[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

// Matches ".", "%2e" and "%2E".
bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || to_ascii_lower(segment) == "%2e";
}

// Case is folded, so every mix of "." and "%2e" in any case counts, such as ".%2E".
bool is_double_dot_segment(std::string_view segment) {
  const std::string lower = to_ascii_lower(segment);
  return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

}  // namespace

// The URL Standard's basic URL parser, without state override: a state machine that walks the
// input byte by byte. Non-ASCII bytes only ever get copied or percent-encoded, so working on
// UTF-8 bytes gives the same result as working on code points.
class UrlParser {
 public:
  // Only the base pointer is kept, so a non-null base must outlive the parser.
  UrlParser(std::string input, const Url* base) : input_(std::move(input)), base_(base) {}

  // The bound allows one step past the last byte, so each state can handle the end of input.
  // Rewinding pointer_ makes the loop visit a byte again, and setting it to -1 restarts from byte
  // 0. A single failing step makes the whole parse empty.
  std::optional<Url> run() {
    for (pointer_ = 0; pointer_ <= static_cast<std::ptrdiff_t>(input_.size()); ++pointer_) {
      if (!step()) return std::nullopt;
    }
    return std::move(url_);
  }

 private:
  enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
  };

  // Returned by current() past the end. States test at_end() as well, because the input itself may
  // hold a NUL byte.
  static constexpr char end_of_input = '\0';

  bool at_end() const { return pointer_ >= static_cast<std::ptrdiff_t>(input_.size()); }
  char current() const { return at_end() ? end_of_input : input_[pointer_]; }
  // The bytes after the current one, used to look one byte ahead.
  std::string_view remaining() const {
    return at_end() ? std::string_view{} : std::string_view(input_).substr(pointer_ + 1);
  }
  std::string_view from_pointer() const {
    return at_end() ? std::string_view{} : std::string_view(input_).substr(pointer_);
  }

  bool special() const { return is_special_scheme(url_.scheme_); }
  // The characters that end an authority, a host or a port.
  bool ends_authority() const {
    const char c = current();
    return at_end() || c == '/' || c == '?' || c == '#' || (special() && c == '\\');
  }

  // Requires a non-null base_.
  void copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }

  // A file path that holds only a normalized drive letter keeps it, so ".." cannot climb above
  // "C:".
  void shorten_path() {
    auto& path = url_.path_segments_;
    if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) {
      return;
    }
    if (!path.empty()) path.pop_back();
  }

  // The query is set to empty at once, so a URL ending in "?" keeps a present but empty query.
  void start_query() {
    url_.query_ = std::string();
    state_ = State::query;
  }

  void start_fragment() {
    url_.fragment_ = std::string();
    state_ = State::fragment;
  }

  // Returns false only where the input cannot be a URL.
  bool step() {
    const char c = current();
    switch (state_) {
      case State::scheme_start:
        // A leading letter starts a scheme. Anything else, the end of input included, is read
        // again as a relative reference.
        if (!at_end() && is_ascii_alpha(c)) {
          buffer_.push_back(to_ascii_lower(c));
          state_ = State::scheme;
        } else {
          state_ = State::no_scheme;
          --pointer_;
        }
        return true;

      case State::scheme:
        if (!at_end() && (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.')) {
          buffer_.push_back(to_ascii_lower(c));
        } else if (c == ':' && !at_end()) {
          url_.scheme_ = std::move(buffer_);
          buffer_.clear();
          // file has its own states, because its host may be empty and its path may start with a
          // drive letter.
          if (url_.scheme_ == "file") {
            state_ = State::file;
          } else if (special() && base_ && base_->scheme_ == url_.scheme_) {
            state_ = State::special_relative_or_authority;
          } else if (special()) {
            state_ = State::special_authority_slashes;
          } else if (!remaining().empty() && remaining().front() == '/') {
            state_ = State::path_or_authority;
            ++pointer_;
          } else {
            // Anything else, as in mailto:x, starts an opaque path that the opaque_path state
            // fills.
            url_.opaque_path_ = std::string();
            state_ = State::opaque_path;
          }
        } else {
          // Not a scheme after all: start over, reading the text as relative.
          buffer_.clear();
          state_ = State::no_scheme;
          // Set to -1 because the loop increments pointer_ before the next step, which then reads
          // byte 0.
          pointer_ = -1;
        }
        return true;

      case State::no_scheme:
        // A relative reference needs a base. Against a base with an opaque path, only a bare
        // fragment resolves, and it keeps the base's path and query.
        if (!base_ || (base_->has_opaque_path() && c != '#')) return false;
        if (base_->has_opaque_path() && c == '#') {
          url_.scheme_ = base_->scheme_;
          url_.opaque_path_ = base_->opaque_path_;
          url_.query_ = base_->query_;
          start_fragment();
        } else {
          state_ = base_->scheme_ != "file" ? State::relative : State::file;
          --pointer_;
        }
        return true;

      case State::special_relative_or_authority:
        // Two slashes start a new authority; anything else is relative to the base.
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          state_ = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          state_ = State::relative;
          --pointer_;
        }
        return true;

      case State::path_or_authority:
        if (c == '/' && !at_end()) {
          state_ = State::authority;
        } else {
          state_ = State::path;
          --pointer_;
        }
        return true;

      case State::relative:
        // The scheme always comes from the base, and the authority does too unless a slash
        // follows.
        url_.scheme_ = base_->scheme_;
        if (!at_end() && (c == '/' || (special() && c == '\\'))) {
          state_ = State::relative_slash;
        } else {
          // Without a leading slash, the base's authority, path and query are the start. A "?"
          // then replaces the query, a "#" keeps it and adds a fragment. Any other byte drops the
          // query and the base's last segment, so "b" against /a/x gives /a/b.
          copy_authority_from_base();
          url_.path_segments_ = base_->path_segments_;
          url_.query_ = base_->query_;
          // An empty reference gives the base without its fragment.
          if (at_end()) return true;
          if (c == '?') {
            start_query();
          } else if (c == '#') {
            start_fragment();
          } else {
            url_.query_.reset();
            shorten_path();
            state_ = State::path;
            --pointer_;
          }
        }
        return true;

      case State::relative_slash:
        // For special schemes, a second slash or backslash starts a new authority.
        if (!at_end() && special() && (c == '/' || c == '\\')) {
          state_ = State::special_authority_ignore_slashes;
        } else if (!at_end() && c == '/') {
          state_ = State::authority;
        } else {
          // A single slash keeps the base's authority but replaces the whole path.
          copy_authority_from_base();
          state_ = State::path;
          --pointer_;
        }
        return true;

      case State::special_authority_slashes:
        state_ = State::special_authority_ignore_slashes;
        if (c == '/' && !remaining().empty() && remaining().front() == '/') {
          ++pointer_;
        } else {
          --pointer_;
        }
        return true;

      case State::special_authority_ignore_slashes:
        if (at_end() || (c != '/' && c != '\\')) {
          state_ = State::authority;
          --pointer_;
        }
        return true;

      case State::authority:
        // Each at sign moves the buffered text into the user-info, so only the text after the last
        // one becomes the host.
        if (c == '@' && !at_end()) {
          take_user_info();
        } else if (ends_authority()) {
          if (at_sign_seen_ && buffer_.empty()) return false;
          pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
          buffer_.clear();
          state_ = State::host;
        } else {
          buffer_.push_back(c);
        }
        return true;

      case State::host:
        // A colon inside brackets belongs to an IPv6 address, not to the port.
        if (c == ':' && !at_end() && !inside_brackets_) {
          if (buffer_.empty()) return false;
          if (!take_host(buffer_)) return false;
          state_ = State::port;
        } else if (ends_authority()) {
          // Rewinds so path_start sees the byte that ended the host.
          --pointer_;
          // Only special schemes refuse an empty host at this point.
          if (special() && buffer_.empty()) return false;
          if (!take_host(buffer_)) return false;
          state_ = State::path_start;
        } else {
          if (c == '[') inside_brackets_ = true;
          if (c == ']') inside_brackets_ = false;
          buffer_.push_back(c);
        }
        return true;

      case State::port:
        if (!at_end() && is_ascii_digit(c)) {
          buffer_.push_back(c);
        } else if (ends_authority()) {
          if (!buffer_.empty()) {
            // Checking after each digit keeps the value in range. So 65536 fails at its last
            // digit, while leading zeros, as in 0080, pass.
            std::uint32_t port = 0;
            for (const char digit : buffer_) {
              port = port * 10 + static_cast<std::uint32_t>(digit - '0');
              if (port > 65535) return false;
            }
            if (default_port(url_.scheme_) == port) {
              url_.port_.reset();
            } else {
              url_.port_ = static_cast<std::uint16_t>(port);
            }
            buffer_.clear();
          }
          state_ = State::path_start;
          --pointer_;
        } else {
          // Any other byte in the port, such as a letter, fails.
          return false;
        }
        return true;

      case State::file:
        url_.scheme_ = "file";
        // file URLs always get a host, empty unless one is parsed or copied.
        url_.host_ = std::string();
        if (!at_end() && (c == '/' || c == '\\')) {
          state_ = State::file_slash;
        } else if (base_ && base_->scheme_ == "file") {
          url_.host_ = base_->host_;
          url_.path_segments_ = base_->path_segments_;
          url_.query_ = base_->query_;
          if (at_end()) return true;
          if (c == '?') {
            start_query();
          } else if (c == '#') {
            start_fragment();
          } else {
            url_.query_.reset();
            if (!starts_with_windows_drive_letter(from_pointer())) {
              shorten_path();
            } else {
              url_.path_segments_.clear();
            }
            state_ = State::path;
            --pointer_;
          }
        } else {
          state_ = State::path;
          --pointer_;
        }
        return true;

      case State::file_slash:
        if (!at_end() && (c == '/' || c == '\\')) {
          state_ = State::file_host;
        } else {
          if (base_ && base_->scheme_ == "file") {
            url_.host_ = base_->host_;
            if (!starts_with_windows_drive_letter(from_pointer()) &&
                !base_->path_segments_.empty() &&
                is_normalized_windows_drive_letter(base_->path_segments_[0])) {
              url_.path_segments_.push_back(base_->path_segments_[0]);
            }
          }
          state_ = State::path;
          --pointer_;
        }
        return true;

      case State::file_host:
        if (at_end() || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer_;
          if (is_windows_drive_letter(buffer_)) {
            // A drive letter right after file:// is the path's first segment, not a host; the
            // buffer carries it into the path state.
            state_ = State::path;
          } else if (buffer_.empty()) {
            url_.host_ = std::string();
            state_ = State::path_start;
          } else {
            if (!take_host(buffer_)) return false;
            // localhost is stored as an empty host.
            if (url_.host_ == "localhost") url_.host_ = std::string();
            state_ = State::path_start;
          }
        } else {
          buffer_.push_back(c);
        }
        return true;

      case State::path_start:
        // For special schemes one leading slash or backslash is consumed. Any other byte is read
        // again as the first byte of a segment.
        if (special()) {
          state_ = State::path;
          if (at_end() || (c != '/' && c != '\\')) --pointer_;
        } else if (at_end()) {
          return true;
        } else if (c == '?') {
          start_query();
        } else if (c == '#') {
          start_fragment();
        } else {
          state_ = State::path;
          if (c != '/') --pointer_;
        }
        return true;

      case State::path:
        // A slash (or a backslash for special schemes), "?", "#" or the end of input closes the
        // current segment.
        if (at_end() || c == '/' || (special() && c == '\\') || c == '?' || c == '#') {
          end_path_segment(c);
        } else {
          append_percent_encoded(buffer_, std::string_view(&c, 1), PercentEncodeSet::path);
        }
        return true;

      case State::opaque_path:
        if (at_end()) return true;
        if (c == '?') {
          start_query();
        } else if (c == '#') {
          start_fragment();
        } else {
          // An opaque path encodes only controls and bytes outside printable ASCII.
          append_percent_encoded(*url_.opaque_path_, std::string_view(&c, 1),
                                 PercentEncodeSet::c0_control);
        }
        return true;

      case State::query:
        // The query is gathered in buffer_ and encoded when it ends. Special schemes also encode
        // the apostrophe.
        if (at_end() || c == '#') {
          append_percent_encoded(
              *url_.query_, buffer_,
              special() ? PercentEncodeSet::special_query : PercentEncodeSet::query);
          buffer_.clear();
          if (c == '#' && !at_end()) start_fragment();
        } else {
          buffer_.push_back(c);
        }
        return true;

      case State::fragment:
        // Everything after the first number sign belongs to the fragment, further number signs
        // included.
        if (!at_end()) {
          append_percent_encoded(*url_.fragment_, std::string_view(&c, 1),
                                 PercentEncodeSet::fragment);
        }
        return true;
    }
    return false;
  }

  // Splits the collected user-info at its first colon into user name and password. A second
  // at sign means the first one belonged to the user-info and is kept, encoded.
  void take_user_info() {
    // Runs at each at sign. From the second one on, the earlier at sign is put back as %40 in
    // front of the new text, so a@b@host gives the user name a%40b.
    if (at_sign_seen_) buffer_.insert(0, "%40");
    at_sign_seen_ = true;
    for (const char c : buffer_) {
      // Only the first colon splits the user-info; later colons go into the password as %3A.
      if (c == ':' && !password_token_seen_) {
        password_token_seen_ = true;
        continue;
      }
      std::string& target = password_token_seen_ ? url_.password_ : url_.username_;
      append_percent_encoded(target, std::string_view(&c, 1), PercentEncodeSet::userinfo);
    }
    buffer_.clear();
  }

  // On failure, url_ and buffer_ are left as they were.
  bool take_host(std::string_view text) {
    auto host = parse_host(text, special());
    if (!host) return false;
    url_.host_ = std::move(*host);
    buffer_.clear();
    return true;
  }

  void end_path_segment(char c) {
    // Dot segments at the end of input, or before a "?" or "#", leave an empty last segment, so
    // the path keeps its trailing slash. For example, /a/b/.. gives /a/.
    const bool slash = !at_end() && (c == '/' || (special() && c == '\\'));
    auto& path = url_.path_segments_;
    if (is_double_dot_segment(buffer_)) {
      shorten_path();
      if (!slash) path.emplace_back();
    } else if (is_single_dot_segment(buffer_)) {
      if (!slash) path.emplace_back();
    } else {
      // A drive letter as the first file segment is normalized, with "C|" becoming "C:".
      if (url_.scheme_ == "file" && path.empty() && is_windows_drive_letter(buffer_)) {
        buffer_[1] = ':';
      }
      path.push_back(buffer_);
    }
    buffer_.clear();
    if (at_end()) return;
    if (c == '?') start_query();
    if (c == '#') start_fragment();
  }

  std::string input_;
  const Url* base_;
  Url url_;
  State state_ = State::scheme_start;
  // Collects the bytes of the part being read: the scheme, authority, host, port, file host, path
  // segment or query.
  std::string buffer_;
  // Signed so it can be set to -1 and rewound below the current byte.
  std::ptrdiff_t pointer_ = 0;
  // Set once any at sign has been taken into the user-info.
  bool at_sign_seen_ = false;
  // Tracks an open IPv6 bracket, so colons inside it are not taken as the port separator.
  bool inside_brackets_ = false;
  // Set after the user-info's first colon; from then on its bytes go to the password.
  bool password_token_seen_ = false;
};

bool is_special_scheme(std::string_view scheme) {
  return scheme == "ftp" || scheme == "file" || scheme == "http" || scheme == "https" ||
         scheme == "ws" || scheme == "wss";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "ftp") return 21;
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  return std::nullopt;
}

// UTF-8 repair comes first, so the trimming and the parser only ever see well-formed UTF-8.
std::optional<Url> Url::parse(std::string_view input, const Url* base) {
  return UrlParser(strip_input(replace_invalid_utf8(input)), base).run();
}

bool Url::is_special() const { return is_special_scheme(scheme_); }

// Each segment gets a leading slash, and a path with no segments is empty.
std::string Url::path() const {
  if (opaque_path_) return *opaque_path_;
  std::string out;
  for (const std::string& segment : path_segments_) {
    out.push_back('/');
    out += segment;
  }
  return out;
}

void Url::set_query(std::optional<std::string> encoded_query) {
  query_ = std::move(encoded_query);
  // Browsers drop the spaces at the end of an opaque path once nothing follows it any more,
  // since the serialisation would otherwise end in spaces that the parser strips.
  if (!query_ && !fragment_ && opaque_path_) {
    while (!opaque_path_->empty() && opaque_path_->back() == ' ') opaque_path_->pop_back();
  }
}

// The authority is written only when there is a host. The user-info is written only when a user
// name or password is set, and its colon only with a password.
std::string Url::href() const {
  std::string out = scheme_ + ":";
  if (host_) {
    out += "//";
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) {
        out += ':';
        out += password_;
      }
      out += "@";
    }
    out += *host_;
    if (port_) {
      out += ':';
      out += std::to_string(*port_);
    }
  }
  // Without this, a hostless path of an empty segment and then x would serialise as //x. With it
  // the result is /.//x.
  if (!host_ && !opaque_path_ && path_segments_.size() > 1 && path_segments_[0].empty()) {
    // Keeps a path that starts with an empty segment from being read back as an authority.
    out += "/.";
  }
  out += path();
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

}  // namespace lumera::web
