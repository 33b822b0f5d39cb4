#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lumera::shell {

// A window's remembered placement. Width and height are the normal (not maximized) inner size
// in logical pixels, so that leaving the maximized state returns to it.
struct WindowPlacement {
  int width = 0;
  int height = 0;
  int x = 0;
  int y = 0;
  bool has_position = false;
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;

  bool operator==(const WindowPlacement&) const = default;
};

// Placements by window label, kept as a small JSON file.
class WindowStateFile {
 public:
  explicit WindowStateFile(std::filesystem::path path);

  // Reads the file; a missing or broken file, or a broken entry, reads as no placement.
  std::optional<WindowPlacement> load(std::string_view label) const;

  // Stores one window's placement, keeping the others. Written beside the file and renamed over
  // it, so an interrupted save leaves the previous state. Returns false on failure.
  bool save(std::string_view label, const WindowPlacement& placement) const;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace lumera::shell
