#pragma once

#include <cstddef>
#include <string_view>

// The page-script texts, embedded into the program at build time from scripts/base/ and
// scripts/features/. Each text is complete and valid JavaScript on its own.
namespace lumera::scripts {

// Installs the request wrappers that answer the site's logging requests locally; it carries its
// own error guard and runs before the document's own scripts.
std::string_view early_request_blocking_script();

// Every base piece, joined in set-up order; it runs once the document has been parsed.
std::string_view base_script();

// Hides sponsored and AI-labelled posts and reels.
std::string_view ad_removal_script();

// Repaints the site's dark theme in pure black.
std::string_view amoled_theme_script();

}  // namespace lumera::scripts
