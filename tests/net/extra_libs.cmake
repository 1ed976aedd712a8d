# The process tests start the session layer's peer program.
add_dependencies(test_${name} net_peer)
target_compile_definitions(test_${name} PRIVATE VANTREL_NET_PEER="$<TARGET_FILE:net_peer>")

