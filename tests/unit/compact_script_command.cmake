# Run with cmake -DTOOL=<compact_script> -DWORK_DIR=<folder> -P. Checks the compactor's command
# line as the build uses it: a readable script is written compacted and the tool succeeds; a
# script it cannot read makes it fail with the file and line, and leaves no output behind.

cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

file(WRITE ${WORK_DIR}/good.js "const a = 1; // one\nreturn\na\n")
execute_process(COMMAND ${TOOL} ${WORK_DIR}/good.js ${WORK_DIR}/good.out
  RESULT_VARIABLE result ERROR_VARIABLE reason)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "a readable script failed (${result}): ${reason}")
endif()
file(READ ${WORK_DIR}/good.out compacted)
if(NOT compacted STREQUAL "const a=1;return\na")
  message(FATAL_ERROR "the compacted script is \"${compacted}\"")
endif()

function(expect_refused name text expected)
  set(source ${WORK_DIR}/${name}.js)
  file(WRITE ${source} "${text}")
  execute_process(COMMAND ${TOOL} ${source} ${WORK_DIR}/${name}.out
    RESULT_VARIABLE result ERROR_VARIABLE reason)
  if(result EQUAL 0)
    message(FATAL_ERROR "the unreadable ${name} was accepted")
  endif()
  if(NOT reason STREQUAL "${source}:${expected}\n")
    message(FATAL_ERROR "the unreadable ${name} was reported as \"${reason}\"")
  endif()
  if(EXISTS ${WORK_DIR}/${name}.out)
    message(FATAL_ERROR "the unreadable ${name} left an output file")
  endif()
endfunction()

expect_refused(string "const a = 1;\nconst b = 'open;\n" "2: unterminated string")
expect_refused(comment "const a = 1;\n\n/* open\n" "3: unterminated comment")
expect_refused(regex "const a = 1;\nconst b = /open;\n" "2: unterminated regular expression")
