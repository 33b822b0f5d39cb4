// Shrinks a page script before it is embedded: comments go, and white space is cut to what the
// language needs to read the same tokens with the same line breaks that automatic semicolon
// insertion and the "no line break here" rules look at. Strings, template literals (with their
// substitutions) and regular-expression literals are copied byte for byte.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lumera::scripts {

// Why a script could not be read, and the line (from 1) where the construct at fault starts.
struct ScriptCompactionError {
  std::size_t line = 0;
  std::string message;
};

// The compacted text, or the error that stopped compaction (the text is then empty): a script
// that cannot be tokenised is never passed on half-read.
struct CompactedScript {
  std::string text;
  std::optional<ScriptCompactionError> error;
};

CompactedScript compact_script(std::string_view source);

}  // namespace lumera::scripts
