# cmake -DPROGRAM=EXE -DOUTPUT=FILE -P list_test_suites.cmake
# Writes the GoogleTest suites of a test program to FILE, one a line, in the program's order, as
# its --gtest_list_tests gives them. Run after each build of the program (meridale_test SUITES),
# so ctest knows every suite of the program as built, new ones included. FILE is rewritten only
# when the list changed.
if(NOT PROGRAM OR NOT OUTPUT)
  message(FATAL_ERROR "list_test_suites: PROGRAM and OUTPUT are needed")
endif()
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                RESULT_VARIABLE code OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "list_test_suites: ${PROGRAM} --gtest_list_tests failed (${code}):\n"
                      "${listing}${errors}")
endif()
# Suites start a line ("Suite." or "Prefix/Suite.  # TypeParam = ..."); their tests are indented.
string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    list(APPEND suites "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES suites)
if(NOT suites)
  message(FATAL_ERROR "list_test_suites: ${PROGRAM} lists no tests")
endif()
string(REPLACE ";" "\n" text "${suites}")
set(text "${text}\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
  if(old STREQUAL text)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${text}")
