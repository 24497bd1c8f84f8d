#include "src/browser/scheme_list_store.h"

#include <algorithm>
#include <string_view>

#include "engine/content/content_client.h"
#include "engine/content/url_schemes.h"
#include "src/common/scheme_list_switches.h"

namespace brindlex {

namespace {

// Every list of every call so far: what the child processes must know.
struct PublishedLists {
  SchemeListStore store;
  content::ContentClient::Schemes engine;
  std::vector<std::string> fetch;
};

PublishedLists& Published() {
  // Never destroyed: the engine's registry, which holds the same names, outlives exit handlers.
  static PublishedLists* const lists = new PublishedLists;
  return *lists;
}

void PublishList(base::CommandLine* command_line,
                 std::string_view switch_name,
                 const std::vector<std::string>& schemes) {
  if (schemes.empty())
    return;
  std::string value;
  for (const std::string& scheme : schemes) {
    if (!value.empty())
      value += kSchemeListSeparator;
    value += scheme;
  }
  command_line->AppendSwitchASCII(switch_name, value);
}

}  // namespace

const SchemeListStore& SchemeListStoreGet() {
  return Published().store;
}

PrivilegedSchemesResult PrivilegedSchemesRegister(const std::vector<PrivilegedScheme>& schemes,
                                                  base::CommandLine* command_line) {
  if (std::any_of(schemes.begin(), schemes.end(), [](const PrivilegedScheme& entry) {
        return entry.privileges.code_cache && !entry.privileges.standard;
      })) {
    return PrivilegedSchemesResult::kCodeCacheWithoutStandard;
  }
  PublishedLists& published = Published();
  SchemeListStore& store = published.store;
  // This call's additions to the engine's registry.
  content::ContentClient::Schemes engine;
  for (const PrivilegedScheme& entry : schemes) {
    const SchemePrivileges& privileges = entry.privileges;
    if (privileges.standard) {
      engine.standard_schemes.push_back(entry.scheme);
      store.standard.push_back(entry.scheme);
    }
    if (privileges.secure)
      engine.secure_schemes.push_back(entry.scheme);
    if (privileges.bypass_csp)
      engine.csp_bypassing_schemes.push_back(entry.scheme);
    if (privileges.cors)
      engine.cors_enabled_schemes.push_back(entry.scheme);
    if (privileges.fetch)
      published.fetch.push_back(entry.scheme);
    if (privileges.service_workers)
      engine.service_worker_schemes.push_back(entry.scheme);
    if (privileges.stream)
      store.stream.push_back(entry.scheme);
    // TODO: the engine's code-cache scheme list, once the engine keeps a code cache per scheme.
    if (privileges.code_cache)
      store.code_cache.push_back(entry.scheme);
  }
  content::AddContentSchemes(engine);
  content::ContentClient::Schemes& all = published.engine;
  for (auto [list, added] :
       {std::pair{&all.secure_schemes, &engine.secure_schemes},
        std::pair{&all.csp_bypassing_schemes, &engine.csp_bypassing_schemes},
        std::pair{&all.cors_enabled_schemes, &engine.cors_enabled_schemes},
        std::pair{&all.service_worker_schemes, &engine.service_worker_schemes}}) {
    list->insert(list->end(), added->begin(), added->end());
  }
  // A switch given twice keeps its last value: every list goes out whole, with the schemes of
  // earlier calls, so that a later call never takes a privilege from an earlier scheme.
  PublishList(command_line, switches::kSecureSchemes, all.secure_schemes);
  PublishList(command_line, switches::kCspBypassingSchemes, all.csp_bypassing_schemes);
  PublishList(command_line, switches::kCorsEnabledSchemes, all.cors_enabled_schemes);
  PublishList(command_line, switches::kFetchSchemes, published.fetch);
  PublishList(command_line, switches::kServiceWorkerSchemes, all.service_worker_schemes);
  PublishList(command_line, switches::kStandardSchemes, store.standard);
  PublishList(command_line, switches::kStreamingSchemes, store.stream);
  PublishList(command_line, switches::kCodeCacheSchemes, store.code_cache);
  return PrivilegedSchemesResult::kRegistered;
}

}  // namespace brindlex
