# The sample-data test runs datakit's parameter and level steps and reads what they wrote.
if(TARGET datakit)
    add_dependencies(test_${name} datakit)
    target_compile_definitions(test_${name} PRIVATE VANTREL_DATAKIT="$<TARGET_FILE:datakit>")
endif()
# The scenario tests raise buildings as the headless skirmish's people do.
target_link_libraries(test_${name} PRIVATE vantrel_skirmish_game)
# The tests' own unit scripts come with the sample scripts.
if(TARGET vantrel_scripts)
    add_dependencies(test_${name} vantrel_scripts)
endif()
