/*
 * Both versions are the one BRINDLEX_VERSION literal, so the returned views stay valid throughout
 * the process.
 */
#include "src/startup/runtime_version.h"

#ifndef BRINDLEX_VERSION
#error "the build defines BRINDLEX_VERSION from the CMake project version"
#endif

namespace brindlex {

std::string_view RuntimeVersion() {
  return BRINDLEX_VERSION;
}

std::string_view WebEngineVersion() {
  return BRINDLEX_VERSION;
}

}  // namespace brindlex
