# Checks that the identity assets agree with each other and with the project:
# the desktop entry and the metainfo name the application id, the metainfo's release is the
# project's version, and every rendered icon has the size its file name promises.
# Run as: cmake -DRESOURCES=<resources dir> -DAPP_ID=<id> -DVERSION=<x.y.z> -P check_identity.cmake
set(failures "")

function(expect_match file_text description pattern)
  string(REGEX MATCH "${pattern}" found "${file_text}")
  if(NOT found)
    set(failures "${failures}\n  ${description}" PARENT_SCOPE)
  endif()
endfunction()

string(REPLACE "." "\\." app_id_pattern "${APP_ID}")
string(REPLACE "." "\\." version_pattern "${VERSION}")

file(READ "${RESOURCES}/${APP_ID}.desktop" desktop_entry)
expect_match("${desktop_entry}" "desktop entry: Icon is not ${APP_ID}" "\nIcon=${app_id_pattern}\n")
expect_match("${desktop_entry}" "desktop entry: StartupWMClass is not ${APP_ID}"
  "\nStartupWMClass=${app_id_pattern}\n")
expect_match("${desktop_entry}" "desktop entry: Exec is not lumera" "\nExec=lumera\n")

file(READ "${RESOURCES}/${APP_ID}.metainfo.xml" metainfo)
expect_match("${metainfo}" "metainfo: id is not ${APP_ID}" "<id>${app_id_pattern}</id>")
expect_match("${metainfo}" "metainfo: launchable is not ${APP_ID}.desktop"
  "<launchable type=\"desktop-id\">${app_id_pattern}\\.desktop</launchable>")
expect_match("${metainfo}" "metainfo: no release ${VERSION}"
  "<release version=\"${version_pattern}\"")

# A PNG's width and height are the big-endian words at bytes 16 and 20, inside the IHDR chunk.
foreach(entry "16x16.png:16" "32x32.png:32" "48x48.png:48" "64x64.png:64" "128x128.png:128"
    "128x128@2x.png:256")
  string(REPLACE ":" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 side)
  file(READ "${RESOURCES}/icons/${name}" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width_hex)
  string(SUBSTRING "${header}" 40 8 height_hex)
  math(EXPR width "0x${width_hex}")
  math(EXPR height "0x${height_hex}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL side OR NOT height EQUAL side)
    set(failures "${failures}\n  icons/${name} is not a ${side} by ${side} PNG (${width} by ${height})")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "The identity assets disagree:${failures}")
endif()
