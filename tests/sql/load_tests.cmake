# Read by ctest after the discovered cases of test_sql: the load tests need the servers.
foreach(_case IN LISTS test_sql_TESTS)
  if(_case MATCHES "SqlLoad")
    set_tests_properties(${_case} PROPERTIES FIXTURES_REQUIRED sql_servers)
  endif()
endforeach()
