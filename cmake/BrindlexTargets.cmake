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

# brindlex_folder_library(NAME [DEPS ...] [TEST_DEPS ...] [OWN_TEST_MAIN] [TEST_SOURCES ...]):
# the one library of a folder from its *.cc files, and the folder's unit-test binary from its
# *_test.cc files. Fuzzers (*_fuzzer.cc), benchmarks (*_benchmark.cc), mains (*_main.cc) and
# files under test/ or testing/ are left out of the library. The runtime's Windows files
# (*_win.cc) are built: this build's Windows is the winsys stand-in.
function(brindlex_folder_library name)
  cmake_parse_arguments(ARG "OWN_TEST_MAIN" "" "DEPS;TEST_DEPS;TEST_SOURCES;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cc")
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc")
  list(FILTER sources EXCLUDE REGEX "(_test|_fuzzer|_benchmark|_main)\\.cc$")
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  brindlex_library(${name} SOURCES ${sources} DEPS ${ARG_DEPS})
  if(tests OR ARG_TEST_SOURCES)
    if(ARG_OWN_TEST_MAIN)
      brindlex_test(${name}_unittests SOURCES ${tests} ${ARG_TEST_SOURCES}
        DEPS ${name} ${ARG_TEST_DEPS} OWN_MAIN)
    else()
      brindlex_test(${name}_unittests SOURCES ${tests} ${ARG_TEST_SOURCES}
        DEPS ${name} ${ARG_TEST_DEPS})
    endif()
  endif()
endfunction()
