// LoadResourceBundle: brings up the process's shared resource bundle (engine/ui/resource_bundle.h)
// with the texts of a locale and the runtime's own data pack, kResourcesPackFileName in the
// engine's data-file folder (base::DIR_ASSETS, beside the executable).
//
// Called by the start-up delegate's pre-sandbox hook in renderer, utility and plug-in processes,
// and by the main process's start-up stages. A pack that is missing or malformed is logged and
// left out; the bundle exists all the same.
//
// Threading: primary thread, during start-up.
#ifndef SRC_STARTUP_RESOURCE_BUNDLE_LOADING_H_
#define SRC_STARTUP_RESOURCE_BUNDLE_LOADING_H_

#include <string>
#include <string_view>

namespace brindlex {

// The runtime's data pack (13 characters), which the build puts beside the executable.
inline constexpr std::string_view kResourcesPackFileName = "brindlex.pack";

// Answers the locale actually loaded: `locale` when the installation has its texts, else the
// engine's fallback locale.
std::string LoadResourceBundle(std::string_view locale);

}  // namespace brindlex

#endif  // SRC_STARTUP_RESOURCE_BUNDLE_LOADING_H_
