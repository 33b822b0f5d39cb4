# Run with cmake -P. Joins each page-script text from its files and writes them into OUTPUT as
# C++ string literals made only of \x escapes, one function per text.
#   EARLY_REQUEST_BLOCKING, AD_REMOVAL, AMOLED_THEME: one file each
#   BASE: the base pieces in their set-up order

# The files' bytes as hex pairs, each file without its trailing line breaks and white space,
# joined by one line feed.
function(joined_hex out)
  set(joined "")
  foreach(path IN LISTS ARGN)
    file(READ ${path} hex HEX)
    # The hex text has an even length, so an even-length suffix is always whole bytes.
    string(REGEX REPLACE "((0a)|(0d)|(20)|(09))+$" "" hex "${hex}")
    if(joined STREQUAL "")
      set(joined "${hex}")
    else()
      string(APPEND joined "0a${hex}")
    endif()
  endforeach()
  set(${out} "${joined}" PARENT_SCOPE)
endfunction()

# A C++ definition of `name` as a character array holding the bytes, eight to a line.
function(array_definition out name hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  string(REGEX REPLACE "((\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f])(\\\\x[0-9a-f][0-9a-f]))" "\\1\"\n    \"" escaped "${escaped}")
  set(${out} "constexpr char ${name}[] =\n    \"${escaped}\";\n" PARENT_SCOPE)
endfunction()

joined_hex(early_hex ${EARLY_REQUEST_BLOCKING})
joined_hex(base_hex ${BASE})
joined_hex(ad_removal_hex ${AD_REMOVAL})
joined_hex(amoled_hex ${AMOLED_THEME})

array_definition(early_array kEarlyRequestBlockingScript "${early_hex}")
array_definition(base_array kBaseScript "${base_hex}")
array_definition(ad_removal_array kAdRemovalScript "${ad_removal_hex}")
array_definition(amoled_array kAmoledThemeScript "${amoled_hex}")

set(content "// Generated from the page-script files by embed_page_scripts.cmake; do not edit.
#include \"scripts/page_script_texts.hpp\"

namespace lumera::scripts {
namespace {

${early_array}
${base_array}
${ad_removal_array}
${amoled_array}
template <std::size_t N>
constexpr std::string_view text_of(const char (&bytes)[N]) {
  return std::string_view(bytes, N - 1);
}

}  // namespace

std::string_view early_request_blocking_script() { return text_of(kEarlyRequestBlockingScript); }
std::string_view base_script() { return text_of(kBaseScript); }
std::string_view ad_removal_script() { return text_of(kAdRemovalScript); }
std::string_view amoled_theme_script() { return text_of(kAmoledThemeScript); }

}  // namespace lumera::scripts
")

file(WRITE ${OUTPUT} "${content}")
