/*
 * Keeps per-origin permission answers in an ordered JSON document that is loaded once from the
 * file in the constructor. find and origins_with read only that in-memory document. remember
 * changes the document first and then rewrites the whole file through
 * shell::replace_file_contents. Because the document is ordered_json, origins keep the order they
 * had in the file, and new ones go after them. Entries this code does not understand stay in the
 * document and are written back unchanged.
 */
#include "services/site_permission_store.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include "shell/replace_file.hpp"

namespace lumera::services {
namespace {

constexpr std::string_view kAllow = "allow";
constexpr std::string_view kDeny = "deny";

// The file as a JSON object, or an empty object when it is missing, unreadable or not one.
nlohmann::ordered_json read_document(const std::filesystem::path& file) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) return nlohmann::ordered_json::object();
  std::ifstream stream(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  // If the stream failed short of end-of-file, for example because the file could not be opened,
  // no parse is attempted.
  if (!stream && !stream.eof()) return nlohmann::ordered_json::object();
  auto parsed = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return nlohmann::ordered_json::object();
  return parsed;
}

std::optional<RememberedAnswer> answer_of(const nlohmann::ordered_json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto& text = value.get_ref<const std::string&>();
  if (text == kAllow) return RememberedAnswer::Allow;
  if (text == kDeny) return RememberedAnswer::Deny;
  return std::nullopt;
}

}  // namespace

SitePermissionStore::SitePermissionStore(std::filesystem::path file)
    : file_(std::move(file)), document_(read_document(file_)) {}

std::optional<RememberedAnswer> SitePermissionStore::find(std::string_view origin,
                                                          std::string_view name) const {
  const auto site = document_.find(std::string(origin));
  // An origin whose value is not an object holds no answers here.
  if (site == document_.end() || !site->is_object()) return std::nullopt;
  const auto entry = site->find(std::string(name));
  if (entry == site->end()) return std::nullopt;
  // Strings other than "allow" or "deny", and non-strings, give no answer.
  return answer_of(*entry);
}

bool SitePermissionStore::remember(std::string_view origin, std::string_view name,
                                   RememberedAnswer answer) {
  const std::string key(origin);
  // operator[] inserts a null value for an unknown origin, which the next line turns into an
  // object. An existing non-object value there is discarded.
  auto& site = document_[key];
  // An origin whose entry is not an object holds nothing this program can keep beside it.
  if (!site.is_object()) site = nlohmann::ordered_json::object();
  // A second answer for the same origin and name overwrites the first.
  site[std::string(name)] = std::string(answer == RememberedAnswer::Allow ? kAllow : kDeny);

  std::error_code ignored;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ignored);
  // The document has already changed, so the answer holds in memory even when this returns false.
  // Output is indented by two spaces and ends in a newline.
  return shell::replace_file_contents(file_, document_.dump(2) + "\n");
}

std::vector<std::string> SitePermissionStore::origins_with(std::string_view name,
                                                           RememberedAnswer answer) const {
  std::vector<std::string> origins;
  // Iterates in the document's stored order, so results follow the file and then later additions.
  for (const auto& [origin, site] : document_.items()) {
    if (!site.is_object()) continue;
    const auto entry = site.find(std::string(name));
    if (entry != site.end() && answer_of(*entry) == answer) origins.push_back(origin);
  }
  return origins;
}

}  // namespace lumera::services
