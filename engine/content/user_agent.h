// The web engine's standard user agent: a product text completed with the platform's
// description, and the client-hints record (user-agent metadata) that goes beside it.
//
//   BuildUserAgentFromProduct("MyApp/1.2 BrindlexPlatform/0.1.0")
//     → "Mozilla/5.0 (Windows NT 10.0; Win64; x64) MyApp/1.2 BrindlexPlatform/0.1.0"
//
// Threading: pure functions and plain records; any thread.
#ifndef ENGINE_CONTENT_USER_AGENT_H_
#define ENGINE_CONTENT_USER_AGENT_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace content {

// The platform description of the build the engine stands in for.
inline constexpr std::string_view kUserAgentPlatform = "Windows NT 10.0; Win64; x64";

// "Mozilla/5.0 (<platform>) <product>".
std::string BuildUserAgentFromProduct(std::string_view product);

// One entry of a client-hints brand list.
struct UserAgentBrandVersion {
  std::string brand;
  std::string version;

  friend bool operator==(const UserAgentBrandVersion&, const UserAgentBrandVersion&) = default;
};

// What a page's client hints say about the agent, beside the user-agent text: the brands with
// their major versions, the same brands with full versions, and the platform.
struct UserAgentMetadata {
  std::vector<UserAgentBrandVersion> brand_version_list;
  std::vector<UserAgentBrandVersion> brand_full_version_list;
  std::string full_version;
  std::string platform;
  std::string platform_version;
  std::string architecture;
  std::string model;
  bool mobile = false;
  std::string bitness;
  bool wow64 = false;
  std::vector<std::string> form_factors;

  friend bool operator==(const UserAgentMetadata&, const UserAgentMetadata&) = default;
};

// The engine's client hints for a product `brand` at `full_version` ("1.2.3.4"): the brand with
// the version's first part and with the whole version, on the platform of kUserAgentPlatform.
UserAgentMetadata BuildUserAgentMetadata(std::string_view brand, std::string_view full_version);

// What a page uses instead of its browser context's agent. An empty text is no override; the
// metadata, when set, replaces the browser client's.
struct UserAgentOverride {
  static UserAgentOverride UserAgentOnly(std::string user_agent) {
    return UserAgentOverride{std::move(user_agent), std::nullopt};
  }

  std::string ua_string_override;
  std::optional<UserAgentMetadata> ua_metadata_override;

  friend bool operator==(const UserAgentOverride&, const UserAgentOverride&) = default;
};

}  // namespace content

#endif  // ENGINE_CONTENT_USER_AGENT_H_
