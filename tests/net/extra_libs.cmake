# The process tests start the session layer's peer program.
add_dependencies(test_${name} net_peer)
target_compile_definitions(test_${name} PRIVATE VANTREL_NET_PEER="$<TARGET_FILE:net_peer>")

# The lockstep games of real processes run on real time: on a loaded machine a live peer can be taken for dead, so
# they have an entry of their own with the label "long", which the default runs leave out (ctest -L long).
add_test(NAME net.lockstep_processes COMMAND test_${name} --gtest_also_run_disabled_tests
         --gtest_filter=NetLockstepProcesses.DISABLED_*)
set_tests_properties(net.lockstep_processes PROPERTIES LABELS "net;long" TIMEOUT 1200 FIXTURES_REQUIRED scratch
                     ENVIRONMENT "TEST_TMPDIR=${VANTREL_TEST_SCRATCH};TMPDIR=${VANTREL_TEST_SCRATCH}")
