include(GoogleTest)

# tarsel_add_unit_test(<name> SOURCES <files...> LIBRARIES <targets...>)
# Builds a GoogleTest program and registers each of its tests with ctest
# under the label `unit`.
function(tarsel_add_unit_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} PROPERTIES LABELS unit TIMEOUT 300 DISCOVERY_TIMEOUT 300)
endfunction()

# tarsel_add_benchmark(<name> SOURCES <files...> LIBRARIES <targets...>)
function(tarsel_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} benchmark::benchmark benchmark::benchmark_main)
endfunction()
