#include "src/browser/network_identity.h"

#include <algorithm>

#include "engine/base/command_line.h"
#include "engine/base/path_service.h"
#include "engine/content/url_schemes.h"
#include "src/common/scheme_list_switches.h"
#include "src/startup/application_info.h"
#include "src/startup/common_client.h"
#include "src/startup/runtime_path_provider.h"
#include "src/startup/runtime_version.h"

namespace brindlex {

std::string ProductTokenGet() {
  return std::string(kWebEngineProductToken) + "/" + FourPartVersion(WebEngineVersion());
}

std::string FourPartVersion(std::string_view version) {
  std::string result(version);
  for (auto parts = std::count(result.begin(), result.end(), '.') + 1; parts < 4; ++parts)
    result += ".0";
  return result;
}

void CustomAndBuiltinSchemesAppend(std::vector<std::string>* schemes) {
  // The application's standard schemes travel on the main process's command line once it has
  // registered them (the scheme-list switches).
  // TODO: read them from the process-wide scheme lists once privileged schemes are registered
  // there.
  AppendSchemeListSwitch(*base::CommandLine::ForCurrentProcess(), switches::kStandardSchemes,
                         schemes);
  schemes->push_back(content::kDevToolsScheme);
  schemes->push_back(content::kInternalPagesScheme);
}

void BuiltinSchemeAppend(std::vector<std::string>* schemes) {
  schemes->push_back(content::kDevToolsScheme);
}

bool FirstPartySchemeWhenTopLevel(const std::string& scheme, bool is_embedded_origin_secure) {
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
