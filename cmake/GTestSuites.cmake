# Runs after a test program is linked: lists its tests and writes one ctest entry per test suite, run through a
# --gtest_filter. Starting a sanitizer build of a test program costs about a second, so an entry per test spent
# most of CI's time starting processes; a failure still names its test in the output.
#
#   cmake -D TEST_EXECUTABLE=... -D CTEST_FILE=... -D PREFIX=... -D LABEL=... -D SERIAL=0|1 -P GTestSuites.cmake
execute_process(
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors
    RESULT_VARIABLE result
    TIMEOUT 120)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(count 0)
set(suites "")
foreach(line IN LISTS lines)
    # Suite lines start in the first column and end their name with a dot ("Suite." or "Prefix/Suite/0.  # ...");
    # the suite's tests follow, indented.
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
        set(suite "${CMAKE_MATCH_1}")
        list(APPEND suites "${suite}")
        set(tests_${suite} 0)
    elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
        math(EXPR tests_${suite} "${tests_${suite}} + 1")
    endif()
endforeach()
foreach(suite IN LISTS suites)
    set(name "${PREFIX}.${suite}")
    # Without timings from an earlier run ctest starts the costliest entries first; a suite's size stands in.
    string(APPEND script
        "add_test([=[${name}]=] [=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${suite}.*]=])\n"
        "set_tests_properties([=[${name}]=] PROPERTIES LABELS [=[${LABEL}]=] COST ${tests_${suite}}")
    if(SERIAL)
        string(APPEND script " RUN_SERIAL TRUE")
    endif()
    string(APPEND script ")\n")
    math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite")
endif()
file(WRITE "${CTEST_FILE}" "${script}")
