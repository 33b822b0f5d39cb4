#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumera::services {

enum class RememberedAnswer { Allow, Deny };

// The user's answers to the site's permission requests, one per origin and permission name, in
// a small JSON file a user may edit:
//
//   {"https://www.facebook.com": {"notifications": "allow", "camera": "deny"}}
//
// The file is read once, when the store is made; a missing, unreadable or malformed file counts
// as no answers, and members of the wrong type are skipped (and kept as they are). Every new
// answer replaces the whole file atomically; a failed write keeps the previous file and the
// answer still holds until the program ends.
class SitePermissionStore {
 public:
  explicit SitePermissionStore(std::filesystem::path file);

  const std::filesystem::path& path() const { return file_; }

  std::optional<RememberedAnswer> find(std::string_view origin, std::string_view name) const;

  // Records an answer and writes the file; returns whether the file was written.
  bool remember(std::string_view origin, std::string_view name, RememberedAnswer answer);

  // Every origin with this answer for `name`, in the file's order.
  std::vector<std::string> origins_with(std::string_view name, RememberedAnswer answer) const;

 private:
  std::filesystem::path file_;
  nlohmann::ordered_json document_;
};

}  // namespace lumera::services
