// Whether the running application is packaged: shipped as its own product under its own
// executable name, rather than run by the development executable `brindlex`.
//
// A packaged application keeps only a few of Node's options from the options environment variable
// (node_options.h), so that a user's environment cannot reconfigure a shipped product.
//
// Threading: reads the environment and the executable's path; any thread.
#ifndef SRC_STARTUP_APPLICATION_PACKAGING_H_
#define SRC_STARTUP_APPLICATION_PACKAGING_H_

#include <string_view>

namespace brindlex {

// Its existence (any value) makes the application count as packaged, for testing packaged
// behaviour with the development executable.
inline constexpr std::string_view kTreatAsPackagedVariable = "BRINDLEX_TREAT_AS_PACKAGED";
// The development executable's file name.
inline constexpr std::string_view kDevelopmentExecutableName = "brindlex";

// True when kTreatAsPackagedVariable exists, or else when the running executable's file name,
// lower-cased (ASCII), is not kDevelopmentExecutableName (an executable whose path is unknown
// counts as packaged).
bool IsPackagedApplication();

}  // namespace brindlex

#endif  // SRC_STARTUP_APPLICATION_PACKAGING_H_
