# The sample-data test runs datakit's parameter and language steps and reads what they wrote.
if(TARGET datakit)
    add_dependencies(test_${name} datakit)
    target_compile_definitions(test_${name} PRIVATE VANTREL_DATAKIT="$<TARGET_FILE:datakit>")
endif()
