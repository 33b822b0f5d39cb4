/*
 * Keeps window placements in one JSON object keyed by window label. Both load and save read the
 * whole file again on each call, and nothing is cached apart from the path. save replaces only its
 * own label's entry and writes the entire document back through replace_file_contents, so the
 * other windows' entries survive.
 */
#include "shell/window_state.hpp"

#include <fstream>
#include <iterator>
#include <system_error>

#include <nlohmann/json.hpp>

#include "shell/replace_file.hpp"

namespace lumera::shell {
namespace {

// A missing, unparsable or non-object file reads as an empty object. Passing false to parse yields
// a discarded value instead of throwing.
nlohmann::json read_document(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file.is_open()) return nlohmann::json::object();
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  auto document = nlohmann::json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return nlohmann::json::object();
  return document;
}

// Returns false and leaves `out` untouched when the key is absent or has the wrong JSON type. A
// bool needs a JSON boolean and anything else needs an integer, so 640.5 or "640" is rejected.
template <typename T>
bool read_member(const nlohmann::json& entry, const char* key, T& out) {
  const auto member = entry.find(key);
  if (member == entry.end()) return false;
  if constexpr (std::is_same_v<T, bool>) {
    if (!member->is_boolean()) return false;
  } else {
    if (!member->is_number_integer()) return false;
  }
  out = member->get<T>();
  return true;
}

}  // namespace

WindowStateFile::WindowStateFile(std::filesystem::path path) : path_(std::move(path)) {}

std::optional<WindowPlacement> WindowStateFile::load(std::string_view label) const {
  const auto document = read_document(path_);
  const auto entry = document.find(label);
  if (entry == document.end() || !entry->is_object()) return std::nullopt;

  // Width and height are required and must be positive, or the whole entry counts as absent.
  WindowPlacement placement;
  if (!read_member(*entry, "width", placement.width) ||
      !read_member(*entry, "height", placement.height) || placement.width <= 0 ||
      placement.height <= 0) {
    return std::nullopt;
  }
  // The position counts only when both x and y are valid integers.
  placement.has_position =
      read_member(*entry, "x", placement.x) && read_member(*entry, "y", placement.y);
  // A missing or non-boolean flag keeps the WindowPlacement default: visible and decorated true,
  // maximized and fullscreen false.
  read_member(*entry, "maximized", placement.maximized);
  read_member(*entry, "visible", placement.visible);
  read_member(*entry, "decorated", placement.decorated);
  read_member(*entry, "fullscreen", placement.fullscreen);
  return placement;
}

bool WindowStateFile::save(std::string_view label, const WindowPlacement& placement) const {
  auto document = read_document(path_);
  nlohmann::json entry = {{"width", placement.width},         {"height", placement.height},
                          {"maximized", placement.maximized}, {"visible", placement.visible},
                          {"decorated", placement.decorated}, {"fullscreen", placement.fullscreen}};
  // An entry saved without a position loads back with has_position false.
  if (placement.has_position) {
    entry["x"] = placement.x;
    entry["y"] = placement.y;
  }
  document[std::string(label)] = std::move(entry);

  std::error_code error;
  // The directory error is ignored, because a missing folder makes the write below return false.
  if (path_.has_parent_path()) std::filesystem::create_directories(path_.parent_path(), error);
  // dump(2) indents by two spaces, and a final line feed ends the file.
  return replace_file_contents(path_, document.dump(2) + '\n');
}

}  // namespace lumera::shell
