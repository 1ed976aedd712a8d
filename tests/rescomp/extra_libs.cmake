# The resource compiler's parser and writer are tested in process; the tool itself cannot link the engine.
target_sources(test_${name} PRIVATE "${CMAKE_SOURCE_DIR}/tools/rescomp/rc_parser.cpp"
                                    "${CMAKE_SOURCE_DIR}/tools/rescomp/rc_writer.cpp")
target_include_directories(test_${name} PRIVATE "${CMAKE_SOURCE_DIR}/tools/rescomp")
