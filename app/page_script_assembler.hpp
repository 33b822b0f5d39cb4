#pragma once

#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scripts/page_script_texts.hpp"
#include "web/version.hpp"

namespace lumera::app {

// Builds the one initialization script that every document of the main window runs: the
// version global and the request wrappers at once, then, once the document has been parsed and
// at most once per document, each chosen piece in its own error guard and the statement that
// sets the active feed filters. The settings choose the pieces; composing never fails.
class PageScriptAssembler {
 public:
  // Uses the texts embedded into the program.
  PageScriptAssembler();
  // Joins the given pieces, in their order; tests pass short texts so that the frame around
  // them can be checked exactly.
  explicit PageScriptAssembler(std::span<const scripts::PageScriptPiece> pieces);

  std::string compose(const nlohmann::json& settings, const web::Version& version) const;

 private:
  std::vector<scripts::PageScriptPiece> pieces_;
};

}  // namespace lumera::app
