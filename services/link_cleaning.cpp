#include "services/link_cleaning.hpp"

#include <array>
#include <vector>

#include "web/ascii.hpp"
#include "web/form_urlencoded.hpp"
#include "web/url.hpp"

namespace lumera::services {
namespace {

constexpr std::string_view redirect_path = "/l.php";

constexpr std::array<std::string_view, 4> tracking_parameter_prefixes = {"fbclid", "__cft__",
                                                                         "__tn__", "mibextid"};

// The prefixes are ASCII, and no other character lower-cases to one of their letters, so an
// ASCII lower-casing decides the same as a full Unicode one.
bool is_tracking_parameter(std::string_view name) {
  for (const std::string_view prefix : tracking_parameter_prefixes) {
    if (web::starts_with_ascii_case_insensitive(name, prefix)) return true;
  }
  return false;
}

std::vector<web::FormPair> query_pairs(const web::Url& url) {
  return web::parse_form_urlencoded(url.query().value_or(std::string()));
}

// The decoded value of the first "u" pair of a redirect link, when the text is one and has it.
std::optional<std::string> redirect_target(std::string_view text) {
  const auto url = web::Url::parse(text);
  if (!url || url->path() != redirect_path) return std::nullopt;
  for (auto& [name, value] : query_pairs(*url)) {
    if (name == "u") return std::move(value);
  }
  return std::nullopt;
}

// A mail link's query is header fields for the mail program, which reads a plus sign as a plus
// and takes its bytes as written, so it is not form-encoded text: writing it again as such would
// change the message. Its tracking pairs are dropped as pieces of the text, and every other
// piece stays exactly as it was.
std::optional<std::string> cleaned_mail_query(std::string_view query) {
  std::string kept;
  while (!query.empty()) {
    const std::size_t ampersand = query.find('&');
    const std::string_view piece = query.substr(0, ampersand);
    query = ampersand == std::string_view::npos ? std::string_view{} : query.substr(ampersand + 1);
    if (piece.empty()) continue;
    // The piece holds no ampersand, so it reads as exactly one pair: its name decides.
    if (is_tracking_parameter(web::parse_form_urlencoded(piece).front().first)) continue;
    if (!kept.empty()) kept.push_back('&');
    kept += piece;
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

std::optional<std::string> cleaned_form_query(const web::Url& url) {
  std::vector<web::FormPair> kept;
  for (auto& pair : query_pairs(url)) {
    if (!is_tracking_parameter(pair.first)) kept.push_back(std::move(pair));
  }
  if (kept.empty()) return std::nullopt;
  return web::serialize_form_urlencoded(kept);
}

}  // namespace

std::string clean_external_url(std::string_view text) {
  std::string working(text);
  if (auto target = redirect_target(working)) working = std::move(*target);

  auto url = web::Url::parse(working);
  if (!url) return working;

  if (url->scheme() == "mailto") {
    url->set_query(cleaned_mail_query(url->query().value_or(std::string())));
  } else {
    url->set_query(cleaned_form_query(*url));
  }
  return url->href();
}

}  // namespace lumera::services
