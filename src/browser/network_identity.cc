/*
 * Answers the engine's questions about identity, special schemes and data folders. The product
 * token and the client hints are both built from the same engine name and the same padded version,
 * so they cannot disagree. The scheme functions append to the caller's list and leave its existing
 * entries alone.
 */
#include "src/browser/network_identity.h"

#include <algorithm>

#include "engine/base/command_line.h"
#include "engine/base/path_service.h"
#include "engine/content/url_schemes.h"
#include "src/browser/scheme_list_store.h"
#include "src/common/scheme_list_switches.h"
#include "src/startup/application_info.h"
#include "src/startup/common_client.h"
#include "src/startup/runtime_path_provider.h"
#include "src/startup/runtime_version.h"

namespace brindlex {

std::string ProductTokenGet() {
  return std::string(kWebEngineProductToken) + "/" + FourPartVersion(WebEngineVersion());
}

content::UserAgentMetadata UserAgentMetadataGet() {
  return content::BuildUserAgentMetadata(kWebEngineProductToken,
                                         FourPartVersion(WebEngineVersion()));
}

std::string FourPartVersion(std::string_view version) {
  std::string result(version);
  // Parts are dots plus one: "0.1.0" has two dots, so three parts, and gains one ".0".
  for (auto parts = std::count(result.begin(), result.end(), '.') + 1; parts < 4; ++parts)
    result += ".0";
  return result;
}

void CustomAndBuiltinSchemesAppend(std::vector<std::string>* schemes) {
  // Read from the store on each call, so schemes registered later appear in later answers.
  const std::vector<std::string>& standard = SchemeListStoreGet().standard;
  schemes->insert(schemes->end(), standard.begin(), standard.end());
  schemes->push_back(content::kDevToolsScheme);
  schemes->push_back(content::kInternalPagesScheme);
}

void BuiltinSchemeAppend(std::vector<std::string>* schemes) {
  schemes->push_back(content::kDevToolsScheme);
}

bool FirstPartySchemeWhenTopLevel(const std::string& scheme, bool is_embedded_origin_secure) {
  // Only the internal-pages scheme depends on the embedded origin being secure; the extension
  // scheme below qualifies either way.
  if (is_embedded_origin_secure && scheme == content::kInternalPagesScheme)
    return true;
  return scheme == kExtensionScheme;
}

std::vector<base::FilePath> NetworkContextParentDirs() {
  base::FilePath session_data;
  if (!base::PathService::Get(kPathKeySessionData, &session_data))
    return {};
  return {session_data};
}

}  // namespace brindlex
