# The one source of the site's addresses and hosts: app/site_constants.txt. Included by the
# project, it writes the C++ header app/site_constants.hpp into the build tree and defines the
# target `site_constants` that carries it; the page-script embedding reads the same table
# through read_site_constants().

set(LUMERA_SITE_CONSTANTS_FILE ${CMAKE_CURRENT_LIST_DIR}/site_constants.txt)

# Sets <out> to the constants' names in table order and <out>_<NAME> to each value. A value
# is written into C++ and JavaScript string literals as it is, so only the characters of host
# names and plain addresses are accepted.
function(read_site_constants out)
  file(STRINGS ${LUMERA_SITE_CONSTANTS_FILE} lines REGEX "^[^#]")
  set(names)
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([A-Z][A-Z0-9_]*)[ \t]+([^ \t]+)[ \t]*$")
      message(FATAL_ERROR "site_constants.txt: cannot read the line \"${line}\"")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(value ${CMAKE_MATCH_2})
    if(NOT value MATCHES "^[A-Za-z0-9:/._-]+$")
      message(FATAL_ERROR "site_constants.txt: ${name} holds a character a literal cannot take")
    endif()
    if(name IN_LIST names)
      message(FATAL_ERROR "site_constants.txt: ${name} is written twice")
    endif()
    list(APPEND names ${name})
    set(${out}_${name} ${value} PARENT_SCOPE)
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# FIRST_PARTY_DOMAIN_SUFFIX becomes kFirstPartyDomainSuffix.
function(site_constant_cxx_name out name)
  string(TOLOWER ${name} lower)
  string(REPLACE "_" ";" words ${lower})
  set(camel "k")
  foreach(word IN LISTS words)
    string(SUBSTRING ${word} 0 1 first)
    string(TOUPPER ${first} first)
    string(SUBSTRING ${word} 1 -1 rest)
    string(APPEND camel "${first}${rest}")
  endforeach()
  set(${out} ${camel} PARENT_SCOPE)
endfunction()

# Replaces every @NAME@ of the table in <text_var> by its value. A name between @ signs that the
# table does not hold fails, so a slip cannot reach a page as literal text.
function(substitute_site_constants text_var)
  read_site_constants(site)
  set(text "${${text_var}}")
  foreach(name IN LISTS site)
    string(REPLACE "@${name}@" "${site_${name}}" text "${text}")
  endforeach()
  if(text MATCHES "@([A-Z][A-Z0-9_]*)@")
    message(FATAL_ERROR "a page script names @${CMAKE_MATCH_1}@, which site_constants.txt lacks")
  endif()
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LUMERA_SITE_CONSTANTS_FILE})
  read_site_constants(site)
  set(definitions "")
  foreach(name IN LISTS site)
    site_constant_cxx_name(cxx_name ${name})
    string(APPEND definitions
      "inline constexpr std::string_view ${cxx_name} = \"${site_${name}}\";\n")
  endforeach()
  set(site_constants_dir ${PROJECT_BINARY_DIR}/generated)
  file(CONFIGURE OUTPUT ${site_constants_dir}/app/site_constants.hpp CONTENT
"// Generated from app/site_constants.txt by app/site_constants.cmake; do not edit.
#pragma once

#include <string_view>

namespace lumera::app {

${definitions}
}  // namespace lumera::app
" @ONLY)
  add_library(site_constants INTERFACE)
  target_include_directories(site_constants INTERFACE ${site_constants_dir})
endif()
