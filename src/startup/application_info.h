// Process-wide facts about the application: its name and version overrides, the name used before
// any override exists, its default user agent, and whether its locale is written right to left.
//
// The overrides belong to the lifecycle controller (src/browser), which sets them for the
// application's script; it answers its name and version with ApplicationDisplayName() and
// ApplicationVersion(), which read them here, so that every layer sees one answer. The
// application locale is stored here by the browser process services (ApplicationLocaleSet()),
// which sit above this layer; until they do, the locale is empty (left to right).
//
// Threading: the overrides and the locale are made once, thread-safely, and never destroyed; they
// are written and read on the main thread.
#ifndef SRC_STARTUP_APPLICATION_INFO_H_
#define SRC_STARTUP_APPLICATION_INFO_H_

#include <string>
#include <string_view>

namespace brindlex {

// The runtime's own product name: an application that keeps it gets kOwnProductUserAgentPart.
inline constexpr std::string_view kRuntimeProductName = "Brindlex";
// The web engine's token in user agents.
inline constexpr std::string_view kWebEngineProductToken = "BrindlexPlatform";

// The overrides that the lifecycle controller sets; empty until then.
std::string& ApplicationNameOverride();
std::string& ApplicationVersionOverride();

// The name override when it is not empty, else the platform's application name taken from the
// executable (the executable's file name without its extension).
std::string ApplicationNameGet();

// The lifecycle controller's answers: the override when it is not empty, else the name or
// version that the platform reads from the executable's version information.
std::string ApplicationDisplayName();
std::string ApplicationVersion();

// The product part of the default user agent: kOwnProductUserAgentPart() for an application that
// keeps the runtime's name (after its spaces are removed), else "<name>/<version>
// BrindlexPlatform/<engine version>" with the spaces of the name removed.
std::string ApplicationUserAgentProduct();
// "BrindlexPlatform/<engine version> Brindlex/<runtime version>" (37 characters in this build).
std::string OwnProductUserAgentPart();
// The application's default user agent: the product part completed by the web engine's standard
// user-agent builder.
std::string ApplicationUserAgent();

// The platform's answers (application_info_win.cc): the application name taken from the
// executable, and the product name and version of the executable's version information.
std::string PlatformApplicationName();
std::string PlatformExecutableName();
std::string PlatformExecutableVersion();

// The application locale, as the browser process services last stored it ("" before).
void ApplicationLocaleSet(std::string locale);
std::string ApplicationLocaleGet();
// Whether the platform's text direction of the application locale is right to left.
bool ApplicationLocaleIsRightToLeft();

}  // namespace brindlex

#endif  // SRC_STARTUP_APPLICATION_INFO_H_
