// The engine's process-wide scheme registry: the embedder's URL schemes with their privileges,
// and the schemes whose URL patterns take neither wildcard hosts nor ports.
//
// Threading: registered on the primary thread during start-up, before other threads parse URLs;
// read from any thread afterwards.
#ifndef ENGINE_CONTENT_URL_SCHEMES_H_
#define ENGINE_CONTENT_URL_SCHEMES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "engine/content/content_client.h"

namespace content {

// The engine's built-in schemes: the DevTools front end's pages, and the engine's internal pages.
inline constexpr char kDevToolsScheme[] = "devtools";
inline constexpr char kInternalPagesScheme[] = "brindlex-internal";

// Asks the installed ContentClient (content_client.h) for its schemes and keeps them, replacing
// what an earlier call kept. Without a client the registry is empty.
void RegisterContentSchemes();
// What RegisterContentSchemes() kept.
const ContentClient::Schemes& GetContentSchemes();
// Adds the embedder's schemes that its application declares while starting (before any page
// exists) to what RegisterContentSchemes() kept.
void AddContentSchemes(const ContentClient::Schemes& schemes);

// Keeps a copy of `count` scheme names from `schemes` (null entries are skipped).
void SetSchemesWithoutWildcardHosts(const char* const* schemes, size_t count);
std::vector<std::string> GetSchemesWithoutWildcardHosts();

}  // namespace content

#endif  // ENGINE_CONTENT_URL_SCHEMES_H_
