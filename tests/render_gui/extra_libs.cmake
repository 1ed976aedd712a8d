# The model picture test runs datakit for its textures and models.
if(TARGET datakit)
    add_dependencies(test_${name} datakit)
    target_compile_definitions(test_${name} PRIVATE VANTREL_DATAKIT="$<TARGET_FILE:datakit>")
endif()
