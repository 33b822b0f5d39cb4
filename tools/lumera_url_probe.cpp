// Shows how the program parses URLs and form-encoded text, one JSON request per line on
// standard input, one JSON answer per line on standard output:
//   {"input": "...", "base": "..."}  ->  the URL's parts as a browser's URL object names them
//                                         (href, protocol, username, password, hostname, port,
//                                         pathname, search, hash), or {"failure": true}
//   {"form": "..."}                  ->  {"pairs": [[name, value], ...], "serialized": "..."}
// "base" is optional. A line that is neither prints null.

#include <iostream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "web/form_urlencoded.hpp"
#include "web/url.hpp"

namespace {

using lumera::web::Url;
using nlohmann::json;

std::string prefixed_or_empty(const std::optional<std::string>& part, char prefix) {
  if (!part || part->empty()) return {};
  return prefix + *part;
}

json describe_url(const json& request) {
  std::optional<Url> base;
  if (request.contains("base")) {
    if (!request["base"].is_string()) return nullptr;
    base = Url::parse(request["base"].get<std::string>());
    if (!base) return {{"failure", true}};
  }
  const auto url = Url::parse(request["input"].get<std::string>(), base ? &*base : nullptr);
  if (!url) return {{"failure", true}};
  return {
      {"href", url->href()},
      {"protocol", url->scheme() + ":"},
      {"username", url->username()},
      {"password", url->password()},
      {"hostname", url->host().value_or(std::string())},
      {"port", url->port() ? std::to_string(*url->port()) : std::string()},
      {"pathname", url->path()},
      {"search", prefixed_or_empty(url->query(), '?')},
      {"hash", prefixed_or_empty(url->fragment(), '#')},
  };
}

json describe_form(const std::string& text) {
  const auto pairs = lumera::web::parse_form_urlencoded(text);
  json listed = json::array();
  for (const auto& [name, value] : pairs) listed.push_back({name, value});
  return {{"pairs", listed}, {"serialized", lumera::web::serialize_form_urlencoded(pairs)}};
}

}  // namespace

int main() {
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto request = json::parse(line, nullptr, false);
    json answer = nullptr;
    if (request.is_object() && request.contains("input") && request["input"].is_string()) {
      answer = describe_url(request);
    } else if (request.is_object() && request.contains("form") && request["form"].is_string()) {
      answer = describe_form(request["form"].get<std::string>());
    }
    std::cout << answer.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
  }
  return 0;
}
