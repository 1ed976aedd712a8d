# The terrain screenshot runs datakit's level and ground texture steps and draws what they wrote.
if(TARGET datakit)
    add_dependencies(test_${name} datakit)
    target_compile_definitions(test_${name} PRIVATE VANTREL_DATAKIT="$<TARGET_FILE:datakit>")
endif()
