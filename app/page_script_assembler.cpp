/*
 * Composes the main window's initialization script from the pieces and the settings. Each piece's
 * inclusion rule is checked against the settings. Early pieces go straight into the script.
 * Deferred ones are wrapped in try/catch and run inside a once-only function that starts when the
 * document has been parsed, followed by a statement listing the active feed filters.
 */
#include "app/page_script_assembler.hpp"

#include <array>
#include <string_view>

#include "services/settings_store.hpp"

namespace lumera::app {
namespace {

// Feed-filter settings and their keys, in the order the keys are written.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kFeedFilters = {{
    {"hide_groups", "groups"},
    {"hide_pymk", "pymk"},
    {"hide_reels", "reels"},
    {"hide_stories", "stories"},
    {"hide_suggested", "suggested"},
}};

// UnlessFalse includes the piece unless its setting is false; OnlyWhenTrue includes it only when
// the setting is true. An enum value outside the three excludes the piece.
bool is_included(const nlohmann::json& settings, const scripts::PageScriptPiece& piece) {
  switch (piece.inclusion) {
    case scripts::Inclusion::Always:
      return true;
    case scripts::Inclusion::UnlessFalse:
      return services::settings_flag(settings, piece.setting, true);
    case scripts::Inclusion::OnlyWhenTrue:
      return services::settings_flag(settings, piece.setting, false);
  }
  return false;
}

std::string indent(std::size_t width) { return std::string(width, ' '); }

// The catch stops one failing piece from halting the pieces after it, and the error goes to the
// console.
void append_guarded(std::string& out, std::string_view piece) {
  out += "try {\n";
  out += piece;
  out += "\n} catch(e) { console.error('Lumera Injection Error:', e); }\n";
}

// Example: with only hide_reels and hide_stories true, this yields window._LUMERA_FILTERS =
// ["reels","stories"]; with none true, it yields an empty array.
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

PageScriptAssembler::PageScriptAssembler() : PageScriptAssembler(scripts::page_script_pieces()) {}

PageScriptAssembler::PageScriptAssembler(std::span<const scripts::PageScriptPiece> pieces)
    : pieces_(pieces.begin(), pieces.end()) {}

std::string PageScriptAssembler::compose(const nlohmann::json& settings,
                                         const web::Version& version) const {
  // Early texts are joined by a line feed; each deferred text gets its own guard.
  std::string early;
  std::string deferred;
  for (const auto& piece : pieces_) {
    if (!is_included(settings, piece)) continue;
    if (piece.place == scripts::Place::Early) {
      if (!early.empty()) early += '\n';
      early += piece.text;
    } else {
      append_guarded(deferred, piece.text);
    }
  }
  // This is appended even when no filter is on, so the global is always set.
  append_guarded(deferred, filter_statement(settings));

  std::string script = "\n";
  script += indent(16) + "window._LUMERA_VERSION = \"" + version.to_string() + "\";\n\n";
  script += indent(16) + early + " // Early Network Block\n\n";
  script += indent(16) + "const injectLumera = () => {\n";
  // The flag stops a second call in the same document from running the pieces again.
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
