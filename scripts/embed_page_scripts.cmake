# Run with cmake -P -DOUTPUT=<file>. Writes into OUTPUT every page-script text of manifest.txt
# as a C++ string literal made only of \x escapes, and the table the assembler walks: one row
# for each early and deferred file, and one row, where the base pieces stand, for the base
# script joined from them. The site constants are put in first.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/page_script_manifest.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../app/site_constants.cmake)

# The file's bytes, site constants put in and compacted, as hex pairs without the trailing line
# breaks and white space. Compacting drops what only a reader of the source needs: the indentation
# at the start of each line, lines that hold nothing but a comment, and empty lines. A line break
# ends every line that stays, so the script means what it meant; the one multi-line text of the
# scripts is a style sheet, where indentation means nothing.
function(piece_hex out path)
  file(READ ${path} text)
  substitute_site_constants(text)
  string(PREPEND text "\n")
  string(REGEX REPLACE "\n[ \t]+" "\n" text "${text}")
  string(REGEX REPLACE "\n//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\n\n+" "\n" text "${text}")
  string(REGEX REPLACE "^\n" "" text "${text}")
  string(HEX "${text}" hex)
  # The hex text has an even length, so an even-length suffix is always whole bytes.
  string(REGEX REPLACE "((0a)|(0d)|(20)|(09))+$" "" hex "${hex}")
  set(${out} "${hex}" PARENT_SCOPE)
endfunction()

# A C++ definition of `name` as a character array holding the bytes, eight to a line.
function(array_definition out name hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f]))" "\\1\"\n    \"" escaped "${escaped}")
  set(${out} "constexpr char ${name}[] =\n    \"${escaped}\";\n" PARENT_SCOPE)
endfunction()

# A row of the table.
function(table_row out name place rule setting array)
  set(places_early "Place::Early")
  set(places_deferred "Place::Deferred")
  set(rules_always "Inclusion::Always")
  set(rules_unless-false "Inclusion::UnlessFalse")
  set(rules_only-when-true "Inclusion::OnlyWhenTrue")
  set(${out} "    {\"${name}\", ${places_${place}}, ${rules_${rule}}, \"${setting}\", text_of(${array})},\n"
    PARENT_SCOPE)
endfunction()

read_page_script_manifest(manifest)
set(arrays "")
set(rows "")
set(base_hex "")
foreach(i IN LISTS manifest)
  piece_hex(hex ${CMAKE_CURRENT_LIST_DIR}/${manifest_${i}_FILE})
  if(manifest_${i}_PLACE STREQUAL "base")
    # The base pieces are joined by one line feed into one text.
    if(base_hex STREQUAL "")
      set(base_hex "${hex}")
      table_row(row "base script" deferred always "" kBaseScript)
      string(APPEND rows "${row}")
    else()
      string(APPEND base_hex "0a${hex}")
    endif()
    continue()
  endif()
  array_definition(array kPiece${i} "${hex}")
  string(APPEND arrays "// ${manifest_${i}_FILE}\n${array}\n")
  table_row(row ${manifest_${i}_FILE} ${manifest_${i}_PLACE} ${manifest_${i}_RULE}
    "${manifest_${i}_SETTING}" kPiece${i})
  string(APPEND rows "${row}")
endforeach()
if(NOT base_hex STREQUAL "")
  array_definition(array kBaseScript "${base_hex}")
  string(APPEND arrays "// The base pieces, in set-up order\n${array}\n")
endif()

set(content "// Generated from scripts/manifest.txt by embed_page_scripts.cmake; do not edit.
#include \"scripts/page_script_texts.hpp\"

namespace lumera::scripts {
namespace {

template <std::size_t N>
constexpr std::string_view text_of(const char (&bytes)[N]) {
  return std::string_view(bytes, N - 1);
}

${arrays}constexpr PageScriptPiece kPieces[] = {
${rows}};

}  // namespace

std::span<const PageScriptPiece> page_script_pieces() { return kPieces; }

}  // namespace lumera::scripts
")

file(WRITE ${OUTPUT} "${content}")
