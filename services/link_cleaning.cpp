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

}  // namespace

std::string clean_external_url(std::string_view text) {
  std::string working(text);
  if (auto target = redirect_target(working)) working = std::move(*target);

  auto url = web::Url::parse(working);
  if (!url) return working;

  std::vector<web::FormPair> kept;
  for (auto& pair : query_pairs(*url)) {
    if (!is_tracking_parameter(pair.first)) kept.push_back(std::move(pair));
  }
  if (kept.empty()) {
    url->set_query(std::nullopt);
  } else {
    url->set_query(web::serialize_form_urlencoded(kept));
  }
  return url->href();
}

}  // namespace lumera::services
