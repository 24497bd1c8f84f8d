// The web engine's standard user agent: a product text completed with the platform's
// description.
//
//   BuildUserAgentFromProduct("MyApp/1.2 BrindlexPlatform/0.1.0")
//     → "Mozilla/5.0 (Windows NT 10.0; Win64; x64) MyApp/1.2 BrindlexPlatform/0.1.0"
//
// Threading: pure functions; any thread.
#ifndef ENGINE_CONTENT_USER_AGENT_H_
#define ENGINE_CONTENT_USER_AGENT_H_

#include <string>
#include <string_view>

namespace content {

// The platform description of the build the engine stands in for.
inline constexpr std::string_view kUserAgentPlatform = "Windows NT 10.0; Win64; x64";

// "Mozilla/5.0 (<platform>) <product>".
std::string BuildUserAgentFromProduct(std::string_view product);

}  // namespace content

#endif  // ENGINE_CONTENT_USER_AGENT_H_
