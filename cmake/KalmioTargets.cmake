# Small helpers so that every module, test and fuzzer is declared the same way.

# Seconds a test may run before CTest stops it and fails it by name, so a hung
# test fails the suite instead of stalling it. The end-to-end tests mostly wait
# on a real game under Xvfb, several of them under the sanitizers.
set(KALMIO_TEST_TIMEOUT_unit 60)
set(KALMIO_TEST_TIMEOUT_e2e 300)

# kalmio_add_test(NAME SOURCES a.cpp ... LIBS lib ... [LABEL unit|e2e] [TOGETHER Suite ...])
# A GoogleTest executable registered with CTest (one CTest entry per test case).
# Tests run in their own build folder with SDL's dummy drivers unless they say otherwise.
# The cases of a TOGETHER suite share a costly set-up (SetUpTestSuite): they
# run as one CTest entry named after the suite, in one process, so the set-up
# runs once. Each case of a LONG suite (its full name, with any instantiation
# prefix) takes minutes. CTest starts both kinds before the others, so that
# they do not run on alone at the end, and gives them three times their
# label's time limit.
function(kalmio_add_test name)
  cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS;TOGETHER;LONG" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_precompile_headers(${name} REUSE_FROM kalmio_test_pch)
  target_compile_definitions(${name} PRIVATE _REENTRANT)  # as the precompiled header has it
  # gold links the many test programs two to three times as fast as the default linker.
  target_link_options(${name} PRIVATE -fuse-ld=gold)
  # The environment is given through the test launcher: gtest_discover_tests
  # splits a PROPERTIES value at every ';', so an ENVIRONMENT list there keeps
  # only its first variable.
  # Under the sanitizers, the leaks of the system libraries the programs call
  # (and that the end-to-end tests' games inherit) are not ours.
  set(sanitizer_env)
  if(KALMIO_SANITIZE)
    set(sanitizer_env LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/scripts/lsan.supp:print_suppressions=0)
  endif()
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
    KALMIO_MEDIUM=${KALMIO_MEDIUM} KALMIO_SOURCE=${PROJECT_SOURCE_DIR} ${sanitizer_env})
  math(EXPR limit "3 * ${KALMIO_TEST_TIMEOUT_${T_LABEL}}")
  set(together)
  foreach(suite ${T_TOGETHER})
    add_test(NAME ${suite} COMMAND ${name} --gtest_filter=${suite}.*
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${suite} PROPERTIES LABELS ${T_LABEL} TIMEOUT ${limit} COST 1000)
    list(APPEND together "${suite}.*")
  endforeach()
  set(long)
  foreach(suite ${T_LONG})
    list(APPEND long "${suite}.*")
  endforeach()
  if(long)
    list(JOIN long ":" long_filter)
    gtest_discover_tests(${name}
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
      TEST_FILTER ${long_filter}
      PROPERTIES LABELS ${T_LABEL} TIMEOUT ${limit} COST 1000
      DISCOVERY_TIMEOUT 60)
  endif()
  # The other cases, one CTest entry each.
  set(apart "*")
  set(elsewhere ${together} ${long})
  if(elsewhere)
    list(JOIN elsewhere ":" apart)
    set(apart "-${apart}")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    TEST_FILTER ${apart}
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${KALMIO_TEST_TIMEOUT_${T_LABEL}}
    DISCOVERY_TIMEOUT 60)
endfunction()

# kalmio_add_fuzzer(NAME SOURCES a.cpp ... LIBS lib ...)
# In a KALMIO_FUZZ build a libFuzzer program; in every other build a plain
# program that replays the seed files of tests/fuzz/seeds/NAME, registered as a
# unit test.
function(kalmio_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  if(KALMIO_FUZZ)
    add_executable(${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/quiet_log.cpp)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/quiet_log.cpp
      ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_seeds.cpp)
    add_test(NAME ${name}_seeds COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
      $<TARGET_FILE:${name}> ${PROJECT_SOURCE_DIR}/tests/fuzz/seeds/${name})
    set_tests_properties(${name}_seeds PROPERTIES LABELS unit TIMEOUT ${KALMIO_TEST_TIMEOUT_unit})
  endif()
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
