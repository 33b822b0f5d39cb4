# Run with cmake -DOUTPUT=<file> -DCOMPACTOR=<compact_script> -DWORK_DIR=<folder> -P. Writes
# into OUTPUT every page-script text of manifest.txt as a C++ string literal made only of \x
# escapes, and the table the assembler walks: one row for each early and deferred file, and one
# row, where the base pieces stand, for the base script joined from them. The site constants are
# put in first, then each text is compacted; WORK_DIR holds the files in between.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/page_script_manifest.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../app/site_constants.cmake)

# The file's bytes (`path` is relative to this folder), site constants put in, as compacted by
# COMPACTOR (scripts/compact_script.cpp): without comments, and with only the white space and
# line breaks the script needs to mean what it meant. The constants go in first, so that the
# compactor reads the script exactly as the page will.
function(piece_hex out path)
  file(READ ${CMAKE_CURRENT_LIST_DIR}/${path} text)
  substitute_site_constants(text)
  set(substituted ${WORK_DIR}/substituted/${path})
  set(compacted ${WORK_DIR}/compacted/${path})
  file(WRITE ${substituted} "${text}")
  get_filename_component(compacted_dir ${compacted} DIRECTORY)
  file(MAKE_DIRECTORY ${compacted_dir})
  execute_process(COMMAND ${COMPACTOR} ${substituted} ${compacted}
    RESULT_VARIABLE result ERROR_VARIABLE reason)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "scripts/${path} cannot be compacted (lines as in the source): ${reason}")
  endif()
  file(READ ${compacted} hex HEX)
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
  piece_hex(hex ${manifest_${i}_FILE})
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
