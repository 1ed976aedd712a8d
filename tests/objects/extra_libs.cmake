# The partool tests run the tool, and compile the sample source that datakit leaves beside its database.
foreach(tool partool datakit)
    if(TARGET ${tool})
        add_dependencies(test_${name} ${tool})
    endif()
endforeach()
