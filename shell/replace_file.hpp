#pragma once

#include <filesystem>
#include <string_view>

namespace lumera::shell {

// Replaces the file at `path` with `bytes`: they are written to a new file beside it, flushed
// to disk and renamed over the old one, so a failure at any point (a full disk, a crash) leaves
// the old file whole and no partial file behind. The folder must exist. Returns false on failure.
bool replace_file_contents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lumera::shell
