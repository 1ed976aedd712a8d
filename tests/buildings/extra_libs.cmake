# The scenario tests run on the sample levels that datakit writes.
if(TARGET datakit)
    add_dependencies(test_${name} datakit)
    target_compile_definitions(test_${name} PRIVATE VANTREL_DATAKIT="$<TARGET_FILE:datakit>")
endif()
