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

# One GoogleTest executable per tests/<folder>, labelled with the folder's name.
function(vantrel_add_test_folder name)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp")
    if(NOT srcs)
        return()
    endif()
    add_executable(test_${name} ${srcs})
    target_link_libraries(test_${name} PRIVATE vantrel_engine vantrel_fixtures GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(test_${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${name}/extra_libs.cmake")
        include("${CMAKE_CURRENT_SOURCE_DIR}/${name}/extra_libs.cmake")
    endif()
    gtest_discover_tests(test_${name}
        PROPERTIES LABELS ${name}
                   ENVIRONMENT "VANTREL_TEST_DATA=${CMAKE_SOURCE_DIR}/tests;VANTREL_BINARY_DIR=${CMAKE_BINARY_DIR}"
        DISCOVERY_TIMEOUT 60)
endfunction()
