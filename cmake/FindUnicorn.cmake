# Finds the Unicorn CPU emulator for the script processor and defines the target Unicorn::Unicorn.
#
# The system's copy is used when it is at least the version asked for. Otherwise the copy that
# cmake/install-unicorn.sh unpacks under VANTREL_UNICORN_PREFIX (default build/unicorn) is used, linked with an
# rpath; when that copy is missing too, the script is run once from here. Older versions are never taken: 2.0.x
# pays a slow path on every guest store. The version of the library actually loaded is printed.
#
# Sets Unicorn_FOUND, Unicorn_VERSION, Unicorn_INCLUDE_DIR, Unicorn_LIBRARY.

set(VANTREL_UNICORN_PREFIX "${CMAKE_SOURCE_DIR}/build/unicorn" CACHE PATH
    "Where cmake/install-unicorn.sh puts its private copy of the Unicorn emulator")

function(_unicorn_header_version header out)
    set(version "")
    if(EXISTS "${header}")
        file(STRINGS "${header}" lines REGEX "^#define UC_API_(MAJOR|MINOR|PATCH) ")
        foreach(part MAJOR MINOR PATCH)
            string(REGEX MATCH "#define UC_API_${part} ([0-9]+)" _ "${lines}")
            set(v_${part} "${CMAKE_MATCH_1}")
        endforeach()
        if(NOT v_MAJOR STREQUAL "")
            set(version "${v_MAJOR}.${v_MINOR}.${v_PATCH}")
        endif()
    endif()
    set(${out} "${version}" PARENT_SCOPE)
endfunction()

set(_unicorn_min "${Unicorn_FIND_VERSION}")
if(NOT _unicorn_min)
    set(_unicorn_min "0")
endif()

# The system's copy.
find_path(_unicorn_sys_include unicorn/unicorn.h NO_CACHE)
find_library(_unicorn_sys_library unicorn NO_CACHE)
_unicorn_header_version("${_unicorn_sys_include}/unicorn/unicorn.h" _unicorn_sys_version)
set(_unicorn_private OFF)
if(_unicorn_sys_include AND _unicorn_sys_library AND _unicorn_sys_version
   AND NOT _unicorn_sys_version VERSION_LESS _unicorn_min)
    set(Unicorn_INCLUDE_DIR "${_unicorn_sys_include}")
    set(Unicorn_LIBRARY "${_unicorn_sys_library}")
    set(Unicorn_VERSION "${_unicorn_sys_version}")
else()
    # The private copy, fetched now when missing.
    set(_unicorn_root "${VANTREL_UNICORN_PREFIX}/root")
    if(NOT EXISTS "${_unicorn_root}/usr/include/unicorn/unicorn.h")
        message(STATUS "Unicorn ${_unicorn_min} or newer is not installed; running cmake/install-unicorn.sh")
        execute_process(COMMAND "${CMAKE_CURRENT_LIST_DIR}/install-unicorn.sh" "${VANTREL_UNICORN_PREFIX}"
                        RESULT_VARIABLE _unicorn_result)
    endif()
    file(GLOB _unicorn_libs "${_unicorn_root}/usr/lib/*/libunicorn.so")
    if(EXISTS "${_unicorn_root}/usr/include/unicorn/unicorn.h" AND _unicorn_libs)
        list(GET _unicorn_libs 0 Unicorn_LIBRARY)
        set(Unicorn_INCLUDE_DIR "${_unicorn_root}/usr/include")
        _unicorn_header_version("${Unicorn_INCLUDE_DIR}/unicorn/unicorn.h" Unicorn_VERSION)
        set(_unicorn_private ON)
    endif()
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Unicorn
    REQUIRED_VARS Unicorn_LIBRARY Unicorn_INCLUDE_DIR
    VERSION_VAR Unicorn_VERSION
    REASON_FAILURE_MESSAGE "run cmake/install-unicorn.sh (it fetches Unicorn ${_unicorn_min} from Debian's archive)")

if(Unicorn_FOUND AND NOT TARGET Unicorn::Unicorn)
    add_library(Unicorn::Unicorn SHARED IMPORTED)
    set_target_properties(Unicorn::Unicorn PROPERTIES
        IMPORTED_LOCATION "${Unicorn_LIBRARY}"
        INTERFACE_INCLUDE_DIRECTORIES "${Unicorn_INCLUDE_DIR}")
    if(_unicorn_private)
        # The system may hold an older libunicorn.so.2 as well; the rpath makes the programs load ours.
        get_filename_component(_unicorn_libdir "${Unicorn_LIBRARY}" DIRECTORY)
        set_property(TARGET Unicorn::Unicorn PROPERTY INTERFACE_LINK_OPTIONS "LINKER:-rpath,${_unicorn_libdir}")
    endif()

    # The version of the library that programs will actually load.
    if(NOT CMAKE_CROSSCOMPILING)
        try_run(_unicorn_run _unicorn_compiled "${CMAKE_BINARY_DIR}/unicorn-version"
                SOURCES "${CMAKE_CURRENT_LIST_DIR}/unicorn_version.c"
                LINK_LIBRARIES Unicorn::Unicorn
                RUN_OUTPUT_VARIABLE _unicorn_loaded)
        if(_unicorn_compiled AND _unicorn_run EQUAL 0)
            message(STATUS "Unicorn emulator: version ${_unicorn_loaded} (${Unicorn_LIBRARY})")
            if(_unicorn_loaded VERSION_LESS _unicorn_min)
                message(FATAL_ERROR "Unicorn ${_unicorn_loaded} is loaded at run time, ${_unicorn_min} is needed")
            endif()
        else()
            message(WARNING "Unicorn: the library's version could not be checked (${Unicorn_LIBRARY})")
        endif()
    endif()
endif()
