# Helpers that give every target of ours the same warnings, sanitizer flags and test wiring.

set(BRINDLEX_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)
# GCC 12 reports -Wrestrict inside libstdc++'s own string code when optimising (std::string
# operator+ and insert of short literals, GCC bug 105329): a false positive in a system header
# that no change on our side can avoid.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND BRINDLEX_WARNINGS -Wno-restrict)
endif()

# Warnings fail the build for developers and CI (tools/build.sh turns this on); a user's own
# build type with another compiler is not stopped by a warning.
option(BRINDLEX_WERROR "Treat compiler warnings as errors" OFF)
set(CMAKE_COMPILE_WARNING_AS_ERROR ${BRINDLEX_WERROR})

# libnode's engine is built without run-time type information. A class of ours that derives from
# one of its interfaces (serializer delegates, output streams, tracing agents, object wraps) must
# be too, or its vtable would name type information that does not exist; the whole runtime is
# built that way so that no file has to remember it.
set(BRINDLEX_CXX_FLAGS -fno-rtti)

if(BRINDLEX_SANITIZE)
  set(BRINDLEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer
      -fno-sanitize-recover=undefined)
  # V8's own objects are not instrumented; checking vptrs across that boundary only gives noise.
  list(APPEND BRINDLEX_SANITIZER_FLAGS -fno-sanitize=vptr)
  add_compile_options(${BRINDLEX_SANITIZER_FLAGS})
  add_link_options(${BRINDLEX_SANITIZER_FLAGS})
  # A sanitizer report needs file and line, not variables: line tables keep that build's forty
  # statically linked test binaries to a fraction of their size with full debugging information.
  add_compile_options(-g1)
endif()

# Debugging information is most of what a build folder holds (every test binary links the whole
# runtime); compressed, a folder takes a third of the disk, and debuggers read it as it is.
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_LINK_OPTIONS -gz)
set(CMAKE_REQUIRED_FLAGS -gz)
check_cxx_source_compiles("int main() { return 0; }" BRINDLEX_HAVE_COMPRESSED_DEBUG_INFO)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
unset(CMAKE_REQUIRED_FLAGS)
if(BRINDLEX_HAVE_COMPRESSED_DEBUG_INFO)
  add_compile_options(-gz)
  add_link_options(-gz)
endif()

function(brindlex_target_defaults target)
  target_compile_options(${target} PRIVATE ${BRINDLEX_WARNINGS}
    $<$<COMPILE_LANGUAGE:CXX>:${BRINDLEX_CXX_FLAGS}>)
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
# In a folder whose tests do not all run script, the ones that do are named *_script_test.cc: they
# form a second binary, NAME_script_unittests, on the script engine's test main (see
# engine/v8/testing/v8_test_environment.h), so the others keep a process without the engine.
function(brindlex_folder_library name)
  cmake_parse_arguments(ARG "OWN_TEST_MAIN" "" "DEPS;TEST_DEPS;TEST_SOURCES;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cc")
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_test.cc")
  file(GLOB script_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_script_test.cc")
  if(script_tests)
    list(REMOVE_ITEM tests ${script_tests})
    brindlex_test(${name}_script_unittests SOURCES ${script_tests}
      DEPS ${name} ${ARG_TEST_DEPS} engine_v8_test_main OWN_MAIN)
  endif()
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

# brindlex_fuzz_target(NAME ENTRY <file> CORPUS <folder> REPLAY_DEPS ...
#                      [FUZZER_SOURCES ...] [FUZZER_DEPS ...]):
# a fuzz entry point (LLVMFuzzerTestOneInput in ENTRY) and its seed corpus (a folder of fuzz/).
# Every build with tests gets NAME_replay, which runs each seed through the entry point under
# CTest, so CI replays the corpus whatever the compiler. With clang the libFuzzer binary NAME is
# built too, from ENTRY and FUZZER_SOURCES: the sources it exercises are compiled again with the
# coverage instrumentation the fuzzer steers by, so it does not need the rest of their folders to
# build with clang; FUZZER_DEPS are what those sources link.
option(BRINDLEX_FUZZERS "Build the libFuzzer targets (needs clang)" OFF)
if(BRINDLEX_FUZZERS AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "BRINDLEX_FUZZERS needs clang for libFuzzer: configure with "
                      "-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
endif()
function(brindlex_fuzz_target name)
  cmake_parse_arguments(ARG "" "ENTRY;CORPUS" "REPLAY_DEPS;FUZZER_SOURCES;FUZZER_DEPS" ${ARGN})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_executable(${name} ${ARG_ENTRY} ${ARG_FUZZER_SOURCES})
    brindlex_target_defaults(${name})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(${name} PRIVATE ${ARG_FUZZER_DEPS})
  endif()
  if(BRINDLEX_BUILD_TESTS)
    add_executable(${name}_replay ${ARG_ENTRY} "${CMAKE_SOURCE_DIR}/engine/base/fuzzer_replay_main.cc")
    brindlex_target_defaults(${name}_replay)
    target_link_libraries(${name}_replay PRIVATE ${ARG_REPLAY_DEPS})
    add_test(NAME ${name}_replay COMMAND ${name}_replay "${CMAKE_SOURCE_DIR}/fuzz/${ARG_CORPUS}")
  endif()
endfunction()
