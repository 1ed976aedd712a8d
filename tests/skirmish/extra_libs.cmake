# The skirmish test runs datakit for its data and skirmish_run for its games. Its 20,000-tick form has a ctest
# entry of its own with the label "long", which the default runs leave out.
if(TARGET datakit)
    add_dependencies(test_${name} datakit skirmish_run)
    target_compile_definitions(test_${name} PRIVATE VANTREL_DATAKIT="$<TARGET_FILE:datakit>"
                                                    VANTREL_SKIRMISH_RUN="$<TARGET_FILE:skirmish_run>")
    add_test(NAME skirmish.long COMMAND test_${name} --gtest_also_run_disabled_tests
             --gtest_filter=Skirmish.DISABLED_TwentyThousandTicksOfEconomyAndWar)
    set_tests_properties(skirmish.long PROPERTIES LABELS "skirmish;long" TIMEOUT 7200 FIXTURES_REQUIRED scratch
                         ENVIRONMENT "TEST_TMPDIR=${VANTREL_TEST_SCRATCH};TMPDIR=${VANTREL_TEST_SCRATCH}")
endif()
