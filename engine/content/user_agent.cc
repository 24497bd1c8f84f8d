/*
 * Builds the user-agent text and the client-hints record from the caller's product, brand and
 * version as fresh values, keeping no state between calls.
 */
#include "engine/content/user_agent.h"

namespace content {

std::string BuildUserAgentFromProduct(std::string_view product) {
  std::string user_agent = "Mozilla/5.0 (";
  user_agent += kUserAgentPlatform;
  user_agent += ") ";
  user_agent += product;
  return user_agent;
}

UserAgentMetadata BuildUserAgentMetadata(std::string_view brand, std::string_view full_version) {
  UserAgentMetadata metadata;
  const std::string_view major = full_version.substr(0, full_version.find('.'));
  metadata.brand_version_list.push_back({std::string(brand), std::string(major)});
  metadata.brand_full_version_list.push_back({std::string(brand), std::string(full_version)});
  metadata.full_version = std::string(full_version);
  // The platform that kUserAgentPlatform describes, in the words of client hints.
  metadata.platform = "Windows";
  metadata.platform_version = "10.0.0";
  metadata.architecture = "x86";
  metadata.bitness = "64";
  metadata.form_factors = {"Desktop"};
  return metadata;
}

}  // namespace content
