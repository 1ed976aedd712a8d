# Runs after a test program is linked: lists its tests and writes a few ctest entries for it, each running some of
# its suites through a --gtest_filter. Starting a sanitizer build of a test program costs about a second, so an
# entry per test (or even per suite) spent most of a 2-core CI run starting processes; a few entries a program keep
# ctest's parallelism on larger machines. The suites are dealt out by size, so the entries come out about even; a
# failure still names its test in the output.
#
#   cmake -D TEST_EXECUTABLE=... -D CTEST_FILE=... -D PREFIX=... -D LABEL=... [-D LAUNCHER=command] [-D ENTRIES=n]
#         [-D SCRATCH=folder] [-D COSTS=file] -P GTestSuites.cmake
#
# With LAUNCHER, each entry runs the program through that command (the window tests' own X server).
#
# With SCRATCH, each entry's temporary files go below that folder (TEST_TMPDIR, TMPDIR), which the fixture
# "scratch" empties before a run; the tests' leftovers then stay out of the system's temporary folder.
#
# With COSTS (lines "<entry> <runs> <seconds>", as ctest keeps its timings), a listed entry gets its seconds as its
# cost; ctest ignores its own timings for a test that has a cost.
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
set(suites "")
set(suite_total 0)
foreach(line IN LISTS lines)
    # Suite lines start in the first column and end their name with a dot ("Suite." or "Prefix/Suite/0.  # ...");
    # the suite's tests follow, indented.
    # A window test mostly waits for its program, for a minute or more, and one suite can hold several such tests:
    # with LAUNCHER the tests themselves are dealt out, so that a suite's long tests run beside each other.
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
        set(suite "${CMAKE_MATCH_1}")
        math(EXPR suite_total "${suite_total} + 1")
        if(NOT LAUNCHER)
            list(APPEND suites "${suite}")
            set(tests_${suite} 0)
            set(pattern_${suite} "${suite}.*")
        endif()
    elseif(line MATCHES "^  ([^ ]+)" AND DEFINED suite)
        if(LAUNCHER)
            set(item "${suite}.${CMAKE_MATCH_1}")
            list(APPEND suites "${item}")
            set(tests_${item} 1)
            set(pattern_${item} "${item}")
        else()
            math(EXPR tests_${suite} "${tests_${suite}} + 1")
        endif()
    endif()
endforeach()
if(NOT DEFINED ENTRIES)
    set(ENTRIES 4)
endif()
list(LENGTH suites suite_count)
if(suite_count EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suite")
endif()
if(suite_count LESS ENTRIES)
    set(ENTRIES ${suite_count})
endif()
# As many entries as with suites dealt out, so that the entries keep their names.
if(suite_total LESS ENTRIES)
    set(ENTRIES ${suite_total})
endif()

# Largest suites first, each to the entry with the fewest tests so far.
set(keyed "")
foreach(suite IN LISTS suites)
    math(EXPR key "1000000 + ${tests_${suite}}")
    list(APPEND keyed "${key}:${suite}")
endforeach()
list(SORT keyed ORDER DESCENDING)
math(EXPR last "${ENTRIES} - 1")
foreach(i RANGE ${last})
    set(size_${i} 0)
    set(filter_${i} "")
endforeach()
foreach(item IN LISTS keyed)
    string(REGEX REPLACE "^[0-9]+:" "" suite "${item}")
    set(best 0)
    foreach(i RANGE ${last})
        if(size_${i} LESS size_${best})
            set(best ${i})
        endif()
    endforeach()
    math(EXPR size_${best} "${size_${best}} + ${tests_${suite}}")
    if(filter_${best} STREQUAL "")
        set(filter_${best} "${pattern_${suite}}")
    else()
        string(APPEND filter_${best} ":${pattern_${suite}}")
    endif()
endforeach()

set(known_costs "")
if(COSTS AND EXISTS "${COSTS}")
    file(STRINGS "${COSTS}" known_costs REGEX "^${PREFIX}\\.part[0-9]+of[0-9]+ ")
endif()

set(script "")
set(launch "")
if(LAUNCHER)
    set(launch "[=[${LAUNCHER}]=] ")
endif()
# A window test mostly waits for its program's frames: counted as heavier, it starts early and overlaps the rest.
if(LAUNCHER)
    foreach(i RANGE ${last})
        math(EXPR size_${i} "${size_${i}} * 20")
    endforeach()
endif()
foreach(i RANGE ${last})
    math(EXPR number "${i} + 1")
    set(name "${PREFIX}.part${number}of${ENTRIES}")
    foreach(line IN LISTS known_costs)
        if(line MATCHES "^([^ ]+) [0-9]+ ([0-9.]+)$" AND CMAKE_MATCH_1 STREQUAL name)
            set(size_${i} ${CMAKE_MATCH_2})
        endif()
    endforeach()
    # ctest starts the costliest entries first; the test count stands in where no timing is known.
    string(APPEND script
        "add_test([=[${name}]=] ${launch}[=[${TEST_EXECUTABLE}]=] [=[--gtest_filter=${filter_${i}}]=])\n"
        "set_tests_properties([=[${name}]=] PROPERTIES LABELS [=[${LABEL}]=] COST ${size_${i}}")
    if(SCRATCH)
        string(APPEND script " ENVIRONMENT [=[TEST_TMPDIR=${SCRATCH};TMPDIR=${SCRATCH}]=] FIXTURES_REQUIRED scratch")
    endif()
    string(APPEND script ")\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${script}")
