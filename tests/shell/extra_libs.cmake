# All 150 damaged copies of a save loaded on the console take longer than the default runs should: their ctest
# entry has the label "long", which default runs leave out (every fifth copy runs by default).
add_test(NAME saved_game_console_damage.long COMMAND test_${name} --gtest_also_run_disabled_tests
         --gtest_filter=SavedGameConsoleDamage.DISABLED_*)
set_tests_properties(saved_game_console_damage.long PROPERTIES LABELS "shell;long" TIMEOUT 900
                     FIXTURES_REQUIRED scratch
                     ENVIRONMENT "TEST_TMPDIR=${VANTREL_TEST_SCRATCH};TMPDIR=${VANTREL_TEST_SCRATCH}")
