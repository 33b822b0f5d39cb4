/*
 * Finds the folder that holds the web process module and points a WebKit context at it, handing
 * over the window's own domains as an "as" variant. The folder next to the running program comes
 * first. The build folder is used only when the program itself runs from inside the build tree.
 * When neither folder holds the module, the context is left unchanged and a warning is logged.
 */
#include "shell/gtk/web_process_extension.hpp"

#include <filesystem>
#include <optional>

#include "shell/gtk/web_process_messages.hpp"

namespace lumera::gtk {
namespace {

namespace fs = std::filesystem;

bool holds_extension(const fs::path& folder) {
  std::error_code error;
  return fs::is_regular_file(folder / LUMERA_WEB_PROCESS_FILE, error);
}

std::optional<fs::path> extension_folder() {
  std::error_code error;
  const auto program = fs::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const auto installed =
      (program.parent_path() / LUMERA_WEB_PROCESS_FOLDER_FROM_PROGRAM).lexically_normal();
  if (holds_extension(installed)) return installed;
  // Only a program that itself lives in the build tree looks there, so that an installed
  // program never loads a module from wherever it was once built.
  const fs::path build(LUMERA_BUILD_FOLDER);
  const auto inside = program.lexically_relative(build);
  // lexically_relative gives an empty path when no relative form exists, and a path starting with
  // ".." when the program lies outside. For example, /b/out/app against /b gives out/app and is
  // accepted, while /usr/bin/app gives ../usr/bin/app and is rejected.
  const bool in_build_tree = !inside.empty() && *inside.begin() != "..";
  if (in_build_tree && holds_extension(LUMERA_WEB_PROCESS_BUILD_FOLDER)) {
    return fs::path(LUMERA_WEB_PROCESS_BUILD_FOLDER);
  }
  return std::nullopt;
}

}  // namespace

void use_web_process_extension(WebKitWebContext* context,
                               const std::vector<std::string>& own_domains) {
  const auto folder = extension_folder();
  if (!folder) {
    g_warning("the web process extension was not found; foreign pages are refused on arrival");
    return;
  }
  GVariantBuilder domains;
  g_variant_builder_init(&domains, G_VARIANT_TYPE(kOwnDomainsType));
  for (const auto& domain : own_domains) g_variant_builder_add(&domains, "s", domain.c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(context,
                                                                 g_variant_builder_end(&domains));
  webkit_web_context_set_web_extensions_directory(context, folder->c_str());
}

}  // namespace lumera::gtk
