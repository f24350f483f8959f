# Lists a GoogleTest program's test suites as ctest tests, one test a suite, for a build whose
# test programs run under an emulator: there each process's start costs about a second, so one
# process a suite instead of one a case keeps the run short; a failing case is named in its
# suite's output. Run after each link of the program (cmake -P), it writes OUT:
#   add_test(<PREFIX><suite> ${unit32_emulator} <program> --gtest_filter=<suite>.*) for every suite,
# the emulator left to the file that includes OUT, which the build's configuration writes, so that
# a change of the emulator's command reaches the tests without a new link.
#
#   -D PROGRAM=path  -D EMULATOR=command|arguments (joined by '|')  -D PREFIX=unit32.  -D OUT=file
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} ${PROGRAM} --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()
# A suite's line starts at the margin with its name and a dot; its cases follow indented.
string(REGEX MATCHALL "(^|\n)[A-Za-z0-9_/]+\\." suites "${listing}")
set(script "# Made from ${PROGRAM}'s list of tests: one test a suite.\n")
foreach(suite ${suites})
  string(REGEX REPLACE "^\n?(.*)\\.$" "\\1" suite "${suite}")
  string(APPEND script "add_test([=[${PREFIX}${suite}]=] \${unit32_emulator}")
  foreach(word ${PROGRAM} "--gtest_filter=${suite}.*")
    string(APPEND script " [=[${word}]=]")
  endforeach()
  string(APPEND script ")\n")
endforeach()
if(NOT suites)
  message(FATAL_ERROR "${PROGRAM} lists no test suite:\n${listing}")
endif()
file(WRITE ${OUT} "${script}")
