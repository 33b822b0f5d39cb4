#pragma once

#include <filesystem>
#include <string_view>

namespace lumera::shell {

// Replaces the file at `path` with `bytes`: they are written to a new file beside it, flushed
// to disk and renamed over the old one, so a failure at any point (a full disk, a crash) leaves
// the old file whole and no partial file behind. The folder must exist. Returns false on failure.
//
// What the user set on the file survives: when `path` is a symbolic link (dotfile managers keep
// settings in a repository and link them), the file it finally points at is replaced and the
// link stays; a dangling link gets its target created. The replaced file keeps its permission
// bits; a new file gets the usual ones (0666 less the umask).
bool replace_file_contents(const std::filesystem::path& path, std::string_view bytes);

}  // namespace lumera::shell
