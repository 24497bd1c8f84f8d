# Finds the dependencies that tools/setup.sh installs. Node.js 18 may live in a project-local
# prefix (see tools/setup.sh); its headers are taken from there only, because the machine's own
# Node.js may have put other V8 headers into the system include path.
set(BRINDLEX_DEPS_CONFIG "${CMAKE_SOURCE_DIR}/.deps/deps.cmake" CACHE FILEPATH
    "Dependency locations written by tools/setup.sh")
if(NOT EXISTS "${BRINDLEX_DEPS_CONFIG}")
  message(FATAL_ERROR "${BRINDLEX_DEPS_CONFIG} is missing: run tools/setup.sh first")
endif()
include("${BRINDLEX_DEPS_CONFIG}")

find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBUV REQUIRED IMPORTED_TARGET libuv>=1.44)
# Internationalised host names in their ASCII form (engine/net/idn.h).
pkg_check_modules(LIBIDN2 REQUIRED IMPORTED_TARGET GLOBAL libidn2)
find_package(OpenSSL 3 REQUIRED)
# The page engine's HTTP(S) requests.
find_package(CURL REQUIRED)
# The application archive's index parser.
find_package(simdjson REQUIRED)
# The cookies of persistent sessions.
find_package(SQLite3 REQUIRED)
# The image codecs and the resampler of the UI toolkit stand-in (and the icon loader of winsys).
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET GLOBAL pixman-1)
if(BRINDLEX_BUILD_TESTS)
  find_package(GTest REQUIRED)
endif()
if(BRINDLEX_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()

# libnode with V8: one imported target; its headers are system headers so that their warnings
# stay out of our -Werror.
add_library(brindlex_node SHARED IMPORTED GLOBAL)
set_target_properties(brindlex_node PROPERTIES
  IMPORTED_LOCATION "${BRINDLEX_NODE_LIBRARY}"
  IMPORTED_NO_SONAME OFF)
target_include_directories(brindlex_node SYSTEM INTERFACE "${BRINDLEX_NODE_INCLUDE_DIR}")
target_link_libraries(brindlex_node INTERFACE PkgConfig::LIBUV Threads::Threads)
# libnode exports V8's inspector; its two headers ship in the same package beside V8's own, in
# the engine's include folder. After libnode's folder, so that <v8.h> stays libnode's.
get_filename_component(BRINDLEX_V8_INSPECTOR_INCLUDE_DIR
  "${BRINDLEX_NODE_INCLUDE_DIR}/../nodejs/deps/v8/include" ABSOLUTE)
if(NOT EXISTS "${BRINDLEX_V8_INSPECTOR_INCLUDE_DIR}/v8-inspector.h")
  message(FATAL_ERROR "V8's inspector headers are missing: ${BRINDLEX_V8_INSPECTOR_INCLUDE_DIR}")
endif()
add_library(brindlex_v8_inspector INTERFACE IMPORTED GLOBAL)
target_include_directories(brindlex_v8_inspector SYSTEM INTERFACE
  "${BRINDLEX_V8_INSPECTOR_INCLUDE_DIR}")
target_link_libraries(brindlex_v8_inspector INTERFACE brindlex_node)
get_filename_component(BRINDLEX_NODE_LIBRARY_DIR "${BRINDLEX_NODE_LIBRARY}" DIRECTORY)
set(CMAKE_BUILD_RPATH "${BRINDLEX_NODE_LIBRARY_DIR}")
set(CMAKE_INSTALL_RPATH "${BRINDLEX_NODE_LIBRARY_DIR}")
