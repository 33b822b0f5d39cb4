#include "app/page_script_assembler.hpp"

#include <array>
#include <string_view>

#include "scripts/page_script_texts.hpp"
#include "services/settings_store.hpp"

namespace lumera::app {
namespace {

// How a setting decides whether a piece goes in.
enum class Inclusion {
  Always,
  UnlessFalse,   // in unless the setting is the JSON boolean false
  OnlyWhenTrue,  // in only when the setting is the JSON boolean true
};

// One piece of the deferred part. `text` names the member of PageScriptTexts that holds the
// piece; a piece that this build carries no text for has none and is left out, while its row
// keeps its place in the order.
struct DeferredPiece {
  std::string_view PageScriptTexts::*text;
  Inclusion inclusion;
  std::string_view setting;
};

// The deferred part's pieces in the order they run; the filter statement follows them.
constexpr std::array<DeferredPiece, 5> kDeferredPieces = {{
    {&PageScriptTexts::base, Inclusion::Always, ""},
    {nullptr, Inclusion::Always, ""},  // settings panel
    {&PageScriptTexts::ad_removal, Inclusion::UnlessFalse, "adblock"},
    {nullptr, Inclusion::UnlessFalse, "enable_download_content"},  // media downloader
    {&PageScriptTexts::amoled_theme, Inclusion::OnlyWhenTrue, "amoled_black"},
}};

// Feed-filter settings and their keys, in the order the keys are written.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kFeedFilters = {{
    {"hide_groups", "groups"},
    {"hide_pymk", "pymk"},
    {"hide_reels", "reels"},
    {"hide_stories", "stories"},
    {"hide_suggested", "suggested"},
}};

bool is_included(const nlohmann::json& settings, Inclusion inclusion, std::string_view setting) {
  switch (inclusion) {
    case Inclusion::Always:
      return true;
    case Inclusion::UnlessFalse:
      return services::settings_flag(settings, setting, true);
    case Inclusion::OnlyWhenTrue:
      return services::settings_flag(settings, setting, false);
  }
  return false;
}

std::string indent(std::size_t width) { return std::string(width, ' '); }

void append_guarded(std::string& out, std::string_view piece) {
  out += "try {\n";
  out += piece;
  out += "\n} catch(e) { console.error('Lumera Injection Error:', e); }\n";
}

std::string filter_statement(const nlohmann::json& settings) {
  std::string list;
  for (const auto& [setting, key] : kFeedFilters) {
    if (!services::settings_flag(settings, setting, false)) continue;
    if (!list.empty()) list += ',';
    list += '"';
    list += key;
    list += '"';
  }
  return "window._LUMERA_FILTERS = [" + list + "];";
}

}  // namespace

PageScriptTexts embedded_page_script_texts() {
  return PageScriptTexts{
      .early_request_blocking = scripts::early_request_blocking_script(),
      .base = scripts::base_script(),
      .ad_removal = scripts::ad_removal_script(),
      .amoled_theme = scripts::amoled_theme_script(),
  };
}

PageScriptAssembler::PageScriptAssembler() : texts_(embedded_page_script_texts()) {}

PageScriptAssembler::PageScriptAssembler(PageScriptTexts texts) : texts_(texts) {}

std::string PageScriptAssembler::compose(const nlohmann::json& settings,
                                         const web::Version& version) const {
  std::string deferred;
  for (const auto& piece : kDeferredPieces) {
    if (piece.text == nullptr || !is_included(settings, piece.inclusion, piece.setting)) continue;
    append_guarded(deferred, texts_.*piece.text);
  }
  append_guarded(deferred, filter_statement(settings));

  const bool early_blocking = services::settings_flag(settings, "adblock", true);

  std::string script = "\n";
  script += indent(16) + "window._LUMERA_VERSION = \"" + version.to_string() + "\";\n\n";
  script += indent(16);
  if (early_blocking) script += texts_.early_request_blocking;
  script += " // Early Network Block\n\n";
  script += indent(16) + "const injectLumera = () => {\n";
  script += indent(20) + "if (window._lumera_injected) return;\n";
  script += indent(20) + "window._lumera_injected = true;\n";
  script += indent(20) + "\n";
  script += indent(20) + deferred + "\n";
  script += indent(16) + "};\n";
  script += indent(16) + "\n";
  script += indent(16) + "if (document.readyState === 'loading') {\n";
  script += indent(20) + "document.addEventListener('DOMContentLoaded', injectLumera);\n";
  script += indent(16) + "} else {\n";
  script += indent(20) + "injectLumera();\n";
  script += indent(16) + "}\n";
  script += indent(12);
  return script;
}

}  // namespace lumera::app
