// The browser client's answers on how the network and the engine name things: the product token,
// the schemes that the engine treats specially, and where network contexts keep their data.
//
//   ProductTokenGet()                 "BrindlexPlatform/0.1.0.0": the embedded engine's product
//                                     name and its version in four parts
//   UserAgentMetadataGet()            the client hints of the embedded engine's product token:
//                                     its name with its major and its four-part version
//   CustomAndBuiltinSchemesAppend()   the application's standard schemes, then
//                                     content::kDevToolsScheme, content::kInternalPagesScheme
//   BuiltinSchemeAppend()             content::kDevToolsScheme
//   FirstPartySchemeWhenTopLevel()    the internal-pages scheme when the embedded origin is
//                                     secure, and the extension scheme
//   NetworkContextParentDirs()        the session-data folder (kPathKeySessionData)
//
// Threading: UI thread.
#ifndef SRC_BROWSER_NETWORK_IDENTITY_H_
#define SRC_BROWSER_NETWORK_IDENTITY_H_

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/content/user_agent.h"

namespace brindlex {

std::string ProductTokenGet();
// The engine's default client hints, the same for every page and session: nothing the
// application stored (local state) changes them.
content::UserAgentMetadata UserAgentMetadataGet();
// `version` with ".0" parts added up to four parts ("1.2" -> "1.2.0.0"); one with four or more
// parts stays as it is.
std::string FourPartVersion(std::string_view version);

void CustomAndBuiltinSchemesAppend(std::vector<std::string>* schemes);
void BuiltinSchemeAppend(std::vector<std::string>* schemes);
bool FirstPartySchemeWhenTopLevel(const std::string& scheme, bool is_embedded_origin_secure);

// Empty when the path provider knows no session-data folder.
std::vector<base::FilePath> NetworkContextParentDirs();

}  // namespace brindlex

#endif  // SRC_BROWSER_NETWORK_IDENTITY_H_
