# Python test modules run by tests/run_unittest.py, which exits with 77 when a module's tests
# passed but some were skipped for want of a tool: CTest then lists the module as skipped,
# not passed. (CI sets TINTAVO_NO_SKIPS=1, under which a skip fails instead: tests/skips.py.)
#   tintavo_python_test(NAME MODULE [PYTHON python] [WORKING_DIRECTORY dir] [ENVIRONMENT v=x...])
set(TINTAVO_TEST_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run_unittest.py)

function(tintavo_python_test name module)
    cmake_parse_arguments(PARSE_ARGV 2 test "" "PYTHON;WORKING_DIRECTORY" "ENVIRONMENT")
    if(NOT test_PYTHON)
        set(test_PYTHON /usr/bin/python3)
    endif()
    if(NOT test_WORKING_DIRECTORY)
        set(test_WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
    endif()
    add_test(NAME ${name} COMMAND ${test_PYTHON} ${TINTAVO_TEST_RUNNER} ${module}
             WORKING_DIRECTORY ${test_WORKING_DIRECTORY})
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77
                         ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1;${test_ENVIRONMENT}")
endfunction()
