# One library per layer: every source file in the layer's folder belongs to it, so adding a file
# needs no edit here. A layer without sources yet is skipped.
function(kestrova_layer name folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test executable per layer, from every test file in the layer's test folder; libraries after
# the layer's own are linked too (the simulation, for the layers above it). It is registered
# as a few shards rather than one test per case: each start of the sanitised binary costs far more
# than most cases, and shards still spread a suite over the cores.
# `folder` may be a list of folders. Options: OWN_MAIN when the folder brings its own main();
# ENVIRONMENT for every shard.
set(KESTROVA_TEST_SHARDS 4 CACHE STRING "Shards each test executable runs as under ctest")
# Off, a unity build still compiles each test source alone: the check that every one includes what
# it uses, which a batch hides when another file of it brings the header in.
option(KESTROVA_UNITY_TESTS "Build the test suites in unity batches too when CMAKE_UNITY_BUILD is on" ON)

function(kestrova_layer_tests name folder layer)
  cmake_parse_arguments(PARSE_ARGV 3 arg "OWN_MAIN" "" "LIBRARIES;ENVIRONMENT")
  list(TRANSFORM folder APPEND "/*.cpp" OUTPUT_VARIABLE patterns)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
  if(NOT sources OR NOT TARGET ${layer})
    return()
  endif()
  add_executable(${name} ${sources})
  if(NOT KESTROVA_UNITY_TESTS)
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  endif()
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${layer} ${arg_LIBRARIES} GTest::gtest GTest::gmock)
  if(NOT arg_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  math(EXPR last "${KESTROVA_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${name}/${shard} COMMAND ${name} --gtest_brief=1)
    set(environment "GTEST_TOTAL_SHARDS=${KESTROVA_TEST_SHARDS}" "GTEST_SHARD_INDEX=${shard}" ${arg_ENVIRONMENT})
    # A shard that hangs fails after a quarter of an hour rather than holding the whole run.
    set_tests_properties(${name}/${shard} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 900)
  endforeach()
endfunction()
