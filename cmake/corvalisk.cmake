# Helpers shared by the module CMakeLists files.

# Adds every direct sub-folder of DIR that has a CMakeLists.txt, in sorted order.
function(corvalisk_add_subdirs dir)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# The demo game that test programs with bots share, with its navigation caches beside it: made once per build by
# the ctest fixture "bot_demo" (tests/bots/attach). The copies of its island under other names have caches of their
# own, each warmed by the fixture "bot_demo_<copy>": "gc" is the island as a "gc_" level, "berlin" under the name of a
# tuned level.
set(CORVALISK_BOT_DEMO_DIR ${CMAKE_BINARY_DIR}/bot-demo)
set(CORVALISK_BOT_DEMO_COPIES gc berlin)

# corvalisk_test(NAME SOURCES... LIBS ... [THREADS PATTERN...] [BOT_DEMO] [BOT_DEMO_COPY COPY]): one GoogleTest
# executable registered with ctest. BOT_DEMO: its tests need the shared bot demo game (BOT_DEMO_DIR), made by the
# fixture first. BOT_DEMO_COPY (implies BOT_DEMO): its tests load that copy of the island too; its fixture
# "bot_demo_<copy>" stands for both levels' warm caches (gtest_discover_tests passes one fixture name, not a list).
# THREADS names the tests that start threads, as GoogleTest filter patterns ("OnceSlot.*", "RfaTest.Reads*", or "*"
# for the whole program). They carry the ctest label "threads", and the program joins the target `threads_tests`:
# the ThreadSanitizer build of scripts/test builds that target alone and runs `ctest -L threads`.
function(corvalisk_test name)
  cmake_parse_arguments(T "BOT_DEMO" "BOT_DEMO_COPY" "SOURCES;LIBS;THREADS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set(fixture "")
  if(T_BOT_DEMO_COPY)
    if(NOT T_BOT_DEMO_COPY IN_LIST CORVALISK_BOT_DEMO_COPIES)
      message(FATAL_ERROR "${name}: no fixture warms the demo copy \"${T_BOT_DEMO_COPY}\"")
    endif()
    target_compile_definitions(${name} PRIVATE BOT_DEMO_DIR="${CORVALISK_BOT_DEMO_DIR}")
    set(fixture FIXTURES_REQUIRED bot_demo_${T_BOT_DEMO_COPY})
  elseif(T_BOT_DEMO)
    target_compile_definitions(${name} PRIVATE BOT_DEMO_DIR="${CORVALISK_BOT_DEMO_DIR}")
    set(fixture FIXTURES_REQUIRED bot_demo)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Helpers shared by tests of several modules: "support/...".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(CMAKE_CROSSCOMPILING)
    # Cross-built programs run under an emulator (Wine) that starts slowly: each program runs once with all its
    # tests, instead of once per test. scripts/test leaves tests out by name through GTEST_FILTER.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 900 ${fixture})
    return()
  endif()
  if(NOT T_THREADS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${fixture})
    return()
  endif()
  list(JOIN T_THREADS ":" threaded)
  if(NOT threaded STREQUAL "*")
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "-${threaded}" PROPERTIES TIMEOUT 300 ${fixture})
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_FILTER "${threaded}" PROPERTIES TIMEOUT 300 LABELS threads ${fixture})
  if(NOT TARGET threads_tests)
    add_custom_target(threads_tests)
  endif()
  add_dependencies(threads_tests ${name})
endfunction()

# corvalisk_fuzz(NAME SOURCE LIBS ...): a libFuzzer target, built only when CORVALISK_FUZZ is on.
# scripts/test runs every executable named fuzz_* for a short, bounded time.
function(corvalisk_fuzz name)
  if(NOT CORVALISK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()

# corvalisk_bench(NAME SOURCES... LIBS ...): a Google Benchmark executable under build/bench.
function(corvalisk_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
