// The optional features this build carries, as the build-features module tells scripts. No
// engine types here, so that black-box tests can read the table too.
//
// Threading: constant data.
#ifndef SRC_STARTUP_BUILD_FEATURES_H_
#define SRC_STARTUP_BUILD_FEATURES_H_

#include <string_view>

namespace brindlex {

inline constexpr char kBuildFeaturesModuleName[] = "brindlex_build_features";

struct BuildFeature {
  std::string_view name;
  bool enabled;
};

// The module's exports, in order: spell checking built in, the document viewer plug-in, a
// simulated geolocation provider, the native view classes, printing, a build of shared libraries,
// the extension system.
inline constexpr BuildFeature kBuildFeatures[] = {
    {"hasBuiltinSpellCheckerModule", true},
    {"hasPdfViewerPlugin", true},
    {"usesSimulatedLocationProvider", false},
    {"hasNativeViewApi", true},
    {"hasPrintingModule", true},
    {"isSharedLibBuild", false},
    {"hasExtensionSupport", true},
};

}  // namespace brindlex

#endif  // SRC_STARTUP_BUILD_FEATURES_H_
