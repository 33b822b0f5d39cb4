#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "web/version.hpp"

namespace lumera::app {

// The page-script texts that the assembler joins. The program passes the embedded texts;
// tests pass short ones so that the frame around them can be checked exactly.
struct PageScriptTexts {
  std::string_view early_request_blocking;
  std::string_view base;
  std::string_view ad_removal;
  std::string_view amoled_theme;
};

// The texts embedded into the program at build time.
PageScriptTexts embedded_page_script_texts();

// Builds the one initialization script that every document of the main window runs: the
// version global and the request wrappers at once, then, once the document has been parsed and
// at most once per document, each chosen piece in its own error guard and the statement that
// sets the active feed filters. The settings choose the pieces; composing never fails.
class PageScriptAssembler {
 public:
  // Uses the texts embedded into the program.
  PageScriptAssembler();
  explicit PageScriptAssembler(PageScriptTexts texts);

  std::string compose(const nlohmann::json& settings, const web::Version& version) const;

 private:
  PageScriptTexts texts_;
};

}  // namespace lumera::app
