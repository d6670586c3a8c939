# Fills a man page template (cmake -P): @PROJECT_VERSION@, and @OPERATIONS@
# with what the built program lists (`quarvel call --list`), so that the page
# names exactly the operations of the one table, each with its arguments.
# Variables: QUARVEL (the program), TEMPLATE, OUTPUT, PROJECT_VERSION.
# The program runs without the leak report of a sanitizer build.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND ${QUARVEL} call --list
                OUTPUT_VARIABLE list ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${QUARVEL} call --list failed (${status}): ${errors}")
endif()
string(REPLACE "\n" ";" lines "${list}")
set(OPERATIONS "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_]+) +(\\[.*\\])$")
    string(APPEND OPERATIONS ".TP\n.B ${CMAKE_MATCH_1}\n${CMAKE_MATCH_2}\n")
  elseif(NOT line STREQUAL "")
    message(FATAL_ERROR "unexpected line of the operation list: ${line}")
  endif()
endforeach()
if(OPERATIONS STREQUAL "")
  message(FATAL_ERROR "${QUARVEL} call --list listed no operations")
endif()
string(REGEX REPLACE "\n$" "" OPERATIONS "${OPERATIONS}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
