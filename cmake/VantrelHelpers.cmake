# Each src/<folder> adds its own sources; a folder without a CMakeLists.txt contributes every *.cpp it holds.
function(vantrel_add_source_folders)
    file(GLOB folders LIST_DIRECTORIES true "${CMAKE_SOURCE_DIR}/src/*")
    foreach(dir ${folders})
        get_filename_component(name "${dir}" NAME)
        if(NOT IS_DIRECTORY "${dir}" OR name STREQUAL "app")
            continue()
        endif()
        if(EXISTS "${dir}/CMakeLists.txt")
            add_subdirectory("${dir}")
        else()
            file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
            target_sources(vantrel_engine PRIVATE ${srcs})
        endif()
    endforeach()
endfunction()

# Unity batches of at most <size> sources of one folder under <root> each (the folder is the first path part
# below <root>). Sources outside <root> are compiled one by one.
function(vantrel_unity_by_folder target root size)
    get_target_property(srcs ${target} SOURCES)
    list(SORT srcs)
    set(folder "")
    foreach(src ${srcs})
        if(NOT src MATCHES "\\.(cpp|c)$")
            continue()
        endif()
        file(RELATIVE_PATH rel "${root}" "${src}")
        if(rel MATCHES "^\\.\\./" OR NOT rel MATCHES "/")
            continue()
        endif()
        string(REGEX REPLACE "/.*" "" this_folder "${rel}")
        if(NOT this_folder STREQUAL folder)
            set(folder "${this_folder}")
            set(batch 0)
            set(count 0)
        elseif(count EQUAL size)
            math(EXPR batch "${batch} + 1")
            set(count 0)
        endif()
        math(EXPR count "${count} + 1")
        set_source_files_properties("${src}" PROPERTIES UNITY_GROUP "${folder}_${batch}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()

# One GoogleTest executable per tests/<folder>, labelled with the folder's name.
function(vantrel_add_test_folder name)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
    if(NOT srcs)
        return()
    endif()
    add_executable(test_${name} ${srcs})
    target_link_libraries(test_${name} PRIVATE vantrel_test_main vantrel_engine vantrel_fixtures GTest::gtest GTest::gmock)
    target_include_directories(test_${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    vantrel_test_build_settings(test_${name})
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/extra_libs.cmake")
        include("${CMAKE_CURRENT_SOURCE_DIR}/${name}/extra_libs.cmake")
    endif()
    target_compile_definitions(test_${name} PRIVATE
        VANTREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VANTREL_BINARY_DIR="${CMAKE_BINARY_DIR}")
    # Each window test program runs on an X server of its own, so the window tests run beside the others.
    if(name MATCHES "_gui$")
        set(launcher "${PROJECT_SOURCE_DIR}/cmake/own-display.sh")
    else()
        set(launcher "")
    endif()
    vantrel_add_test_suites(test_${name} ${name} "${launcher}")
endfunction()

# One ctest entry per test suite of a GoogleTest program, found by listing its tests after each link; `launcher`
# (or "") is the command that runs the program.
function(vantrel_add_test_suites target label launcher)
    set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>" -D "CTEST_FILE=${ctest_file}"
                -D "PREFIX=${label}" -D "LABEL=${label}" -D "LAUNCHER=${launcher}"
                -D "SCRATCH=${VANTREL_TEST_SCRATCH}"
                -D "COSTS=${PROJECT_SOURCE_DIR}/tests/ctest-costs.txt"
                -P "${PROJECT_SOURCE_DIR}/cmake/GTestSuites.cmake"
        BYPRODUCTS "${ctest_file}"
        VERBATIM)
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${ctest_file}")
endfunction()

# Precompiled header for a target's C++ sources, when VANTREL_PCH is on.
function(vantrel_precompile target header)
    if(VANTREL_PCH)
        target_precompile_headers(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
    endif()
endfunction()

# Test bodies under the sanitizers cost twice as much to compile at -O1 as at -O0 and run in a blink either way;
# the engine they test keeps its optimisation.
function(vantrel_unoptimised_tests target)
    if(VANTREL_SANITIZE AND CMAKE_BUILD_TYPE STREQUAL "Debug")
        target_compile_options(${target} PRIVATE -O0)
    endif()
endfunction()

# What every test program and the shared fixtures compile with: the bodies unoptimised and in batches or, without
# batches, on the test headers precompiled once (in the fixtures library, whose flags the programs share).
function(vantrel_test_build_settings target)
    if(VANTREL_PCH AND NOT VANTREL_UNITY_TESTS)
        if(TARGET vantrel_fixtures AND NOT target STREQUAL "vantrel_fixtures")
            get_target_property(fixtures_type vantrel_fixtures TYPE)
        endif()
        if(DEFINED fixtures_type AND NOT fixtures_type STREQUAL "INTERFACE_LIBRARY")
            target_precompile_headers(${target} REUSE_FROM vantrel_fixtures)
        else()
            vantrel_precompile(${target} "${CMAKE_SOURCE_DIR}/cmake/pch/test_pch.h")
        endif()
    endif()
    if(target STREQUAL "vantrel_fixtures")
        # The programs that share its precompiled header are position-independent executables; a header made
        # without -fPIE is refused by each of them, silently, and every test unit then parses everything.
        set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
        target_compile_options(${target} PRIVATE -fPIE)
    endif()
    vantrel_unoptimised_tests(${target})
    if(VANTREL_UNITY_TESTS)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VANTREL_UNITY_TESTS_BATCH})
    endif()
endfunction()
