# Turns a raw RGBA image into a C++ source file that holds its bytes.
# Run as: cmake -DINPUT=<image.rgba> -DTEMPLATE=<file.cpp.in> -DOUTPUT=<file.cpp> -DEXPECTED_SIZE=<n> -P embed_rgba.cmake
foreach(argument INPUT TEMPLATE OUTPUT EXPECTED_SIZE)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "embed_rgba: ${argument} is not set")
  endif()
endforeach()

file(SIZE "${INPUT}" actual_size)
if(NOT actual_size EQUAL EXPECTED_SIZE)
  message(FATAL_ERROR "embed_rgba: ${INPUT} has ${actual_size} bytes, expected ${EXPECTED_SIZE}")
endif()

file(READ "${INPUT}" hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," ICON_BYTES "${hex}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
