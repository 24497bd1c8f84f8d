// The runtime's version texts, as scripts see them in process.versions.
//
// Threading: constant data; any thread.
#ifndef SRC_STARTUP_RUNTIME_VERSION_H_
#define SRC_STARTUP_RUNTIME_VERSION_H_

#include <string_view>

namespace brindlex {

// The keys in process.versions.
inline constexpr std::string_view kRuntimeVersionKey = "brindlex";
inline constexpr std::string_view kWebEngineVersionKey = "engine";

// The runtime's version: the project version of the build ("0.1.0").
std::string_view RuntimeVersion();

// The web engine's version. The engine of this build is the runtime's own stand-in, released with
// the runtime, so it carries the same version.
std::string_view WebEngineVersion();

}  // namespace brindlex

#endif  // SRC_STARTUP_RUNTIME_VERSION_H_
