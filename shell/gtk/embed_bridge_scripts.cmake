# Run with cmake -P. Writes the bridge's JavaScript files into OUTPUT as C++ string literals made
# only of \x escapes, so nothing in a script can break the C++ around it.
#   MAIN_WORLD, ISOLATED_WORLD: the two script files

function(text_function out name path)
  file(READ ${path} hex HEX)
  string(REGEX REPLACE "((0a)|(0d)|(20)|(09))+$" "" hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "\\\\x\\1" escaped "${hex}")
  set(${out} "std::string_view ${name}() {
  static constexpr char text[] =
    \"${escaped}\";
  return {text, sizeof text - 1};
}
" PARENT_SCOPE)
endfunction()

text_function(main_world main_world_bridge_script ${MAIN_WORLD})
text_function(isolated_world isolated_world_bridge_script ${ISOLATED_WORLD})

file(WRITE ${OUTPUT}.new "// Generated from shell/gtk/bridge/*.js by embed_bridge_scripts.cmake; do not edit.
#include \"shell/gtk/bridge_scripts.hpp\"

namespace lumera::gtk {

${main_world}
${isolated_world}
}  // namespace lumera::gtk
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
