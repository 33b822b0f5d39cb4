#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The page-script texts, embedded into the program at build time from the files that
// scripts/manifest.txt lists, and the table that tells the assembler where each goes. Each text
// is complete and valid JavaScript on its own.
namespace lumera::scripts {

// Where a text goes in the assembled script.
enum class Place {
  Early,     // runs at once, before the document's own scripts
  Deferred,  // runs once the document has been parsed, in its own error guard
};

// How a setting decides whether a text goes in.
enum class Inclusion {
  Always,
  UnlessFalse,   // in unless the setting is the JSON boolean false
  OnlyWhenTrue,  // in only when the setting is the JSON boolean true
};

struct PageScriptPiece {
  std::string_view name;  // the file it comes from, or "base script" for the joined base pieces
  Place place;
  Inclusion inclusion;
  std::string_view setting;  // empty for Inclusion::Always
  std::string_view text;
};

// Every text in the order the assembler joins them.
std::span<const PageScriptPiece> page_script_pieces();

}  // namespace lumera::scripts
