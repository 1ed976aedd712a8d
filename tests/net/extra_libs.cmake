# The process tests start the session layer's peer program, and the set-up's one datakit for their data. The
# set-up's three processes take about 40 s: their ctest entry has the label "long", which default runs leave out.
add_dependencies(test_${name} net_peer)
target_compile_definitions(test_${name} PRIVATE VANTREL_NET_PEER="$<TARGET_FILE:net_peer>")
if(TARGET datakit)
    add_dependencies(test_${name} datakit)
    target_compile_definitions(test_${name} PRIVATE VANTREL_DATAKIT="$<TARGET_FILE:datakit>")
    add_test(NAME net_setup_processes.long COMMAND test_${name} --gtest_also_run_disabled_tests
             --gtest_filter=NetSetupProcesses.DISABLED_*)
    set_tests_properties(net_setup_processes.long PROPERTIES LABELS "net;long" TIMEOUT 900 FIXTURES_REQUIRED scratch
                         ENVIRONMENT "TEST_TMPDIR=${VANTREL_TEST_SCRATCH};TMPDIR=${VANTREL_TEST_SCRATCH}")
endif()
