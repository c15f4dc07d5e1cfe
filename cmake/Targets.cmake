# kv_add_library(<folder> SOURCES ... [PUBLIC ...] [PRIVATE ...])
# The static library kv_<folder> of one folder of src/.
function(kv_add_library folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC;PRIVATE" ${ARGN})
  add_library(kv_${folder} STATIC ${ARG_SOURCES})
  target_include_directories(kv_${folder} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(kv_${folder} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# kv_add_test_support(<name> SOURCES ... [LINK ...])
# The library kv_test_<name> of builders and fakes, included as "support/...".
function(kv_add_test_support name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_library(kv_test_${name} STATIC ${ARG_SOURCES})
  target_include_directories(kv_test_${name} PUBLIC "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(kv_test_${name} PUBLIC ${ARG_LINK})
endfunction()

# What every test process gets in its environment, as ENVIRONMENT_MODIFICATION entries: llvmpipe
# draws on the test's own thread. Its worker threads, still winding down at exit, can crash the
# leak checker's stop-the-world tracer under load, and the tests' small surfaces gain nothing from
# them. It must be set before the process starts: Mesa does not see a later setenv.
set(KV_TEST_ENVIRONMENT_MODIFICATION "LP_NUM_THREADS=set:0")

# kv_add_tests(<folder> SOURCES ... [TESTED <library>] [LINK ...] [PROPERTIES ...])
# The program <folder>_tests, whose cases carry the folder's name as their ctest label. It tests
# kv_<folder>, or the library named by TESTED for a folder that is no folder of src/.
function(kv_add_tests folder)
  cmake_parse_arguments(ARG "" "TESTED" "SOURCES;LINK;PROPERTIES" ${ARGN})
  if(NOT ARG_TESTED)
    set(ARG_TESTED kv_${folder})
  endif()
  add_executable(${folder}_tests ${ARG_SOURCES})
  target_link_libraries(${folder}_tests PRIVATE ${ARG_TESTED} kv_test_common GTest::gmock_main
                                                ${ARG_LINK})
  gtest_discover_tests(${folder}_tests TEST_PREFIX ${folder}. NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60
                       PROPERTIES LABELS ${folder} TIMEOUT 600
                                  ENVIRONMENT_MODIFICATION ${KV_TEST_ENVIRONMENT_MODIFICATION}
                                  ${ARG_PROPERTIES})
endfunction()

# kv_add_benchmark(<folder> SOURCES ... [LINK ...])
# The program <folder>_bench, which scripts/bench runs.
function(kv_add_benchmark folder)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
  add_executable(${folder}_bench ${ARG_SOURCES})
  target_link_libraries(${folder}_bench PRIVATE kv_${folder} kv_bench_main ${ARG_LINK})
endfunction()
