# Empties a folder, making it when missing:  cmake -D FOLDER=... -P FreshFolder.cmake
if(NOT FOLDER)
    message(FATAL_ERROR "FreshFolder.cmake: no FOLDER given")
endif()
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
