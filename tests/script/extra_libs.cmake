# The assembler tests check every encoding against an independent disassembler.
find_path(CAPSTONE_INCLUDE_DIR capstone/capstone.h REQUIRED)
find_library(CAPSTONE_LIBRARY capstone REQUIRED)
target_include_directories(test_${name} PRIVATE "${CAPSTONE_INCLUDE_DIR}")
target_link_libraries(test_${name} PRIVATE "${CAPSTONE_LIBRARY}")
