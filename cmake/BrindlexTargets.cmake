# Helpers that give every target of ours the same warnings, sanitizer flags and test wiring.

set(BRINDLEX_WARNINGS -Wall -Wextra -Werror -Wno-unused-parameter -Wno-missing-field-initializers)

if(BRINDLEX_SANITIZE)
  set(BRINDLEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
  # V8's own objects are not instrumented; checking vptrs across that boundary only gives noise.
  list(APPEND BRINDLEX_SANITIZER_FLAGS -fno-sanitize=vptr)
  add_compile_options(${BRINDLEX_SANITIZER_FLAGS})
  add_link_options(${BRINDLEX_SANITIZER_FLAGS})
endif()

function(brindlex_target_defaults target)
  target_compile_options(${target} PRIVATE ${BRINDLEX_WARNINGS})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}")
endfunction()

# brindlex_library(NAME SOURCES ... [DEPS ...])
function(brindlex_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  brindlex_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# brindlex_test(NAME SOURCES ... [DEPS ...] [OWN_MAIN]): one GoogleTest binary under CTest.
# OWN_MAIN: the sources bring their own main() (for tests that need a process-wide set-up such as
# the script engine's platform).
function(brindlex_test name)
  if(NOT BRINDLEX_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "OWN_MAIN" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  brindlex_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "BRINDLEX_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
