// The application's privileged URL schemes: PrivilegedSchemesRegister() files each declared
// scheme, by its privileges, in the engine's scheme registry of the main process
// (content::AddContentSchemes), in the three process-wide lists of SchemeListStoreGet() and in
// the scheme-list switches of the main process's command line, which the browser client copies
// to the child processes it starts (scheme_list_switches.h).
//
//   PrivilegedSchemesRegister({{"app", {.standard = true, .secure = true}}},
//                             base::CommandLine::ForCurrentProcess());
//
// Each call publishes all eight lists with every call's schemes so far (a switch given again
// replaces its earlier value, so a list of one call alone would take the privileges of earlier
// calls' schemes from the child processes); an empty list adds no switch. Nothing is checked for
// duplicates.
//
// Threading: UI thread, before the application is ready (renderers started earlier never learn
// of a call).
#ifndef SRC_BROWSER_SCHEME_LIST_STORE_H_
#define SRC_BROWSER_SCHEME_LIST_STORE_H_

#include <string>
#include <vector>

#include "engine/base/command_line.h"

namespace brindlex {

struct SchemePrivileges {
  bool standard = false;
  bool secure = false;
  bool bypass_csp = false;
  // May register service workers (the engine's own list).
  bool service_workers = false;
  bool fetch = false;
  bool cors = false;
  bool stream = false;
  // Only with `standard`.
  bool code_cache = false;
};

struct PrivilegedScheme {
  std::string scheme;
  SchemePrivileges privileges;
};

// The process-wide lists, in registration order; they only grow.
struct SchemeListStore {
  std::vector<std::string> standard;
  std::vector<std::string> stream;
  std::vector<std::string> code_cache;
};
const SchemeListStore& SchemeListStoreGet();

enum class PrivilegedSchemesResult {
  kRegistered,
  // An entry asks for the code cache without being standard: nothing of the call is filed.
  kCodeCacheWithoutStandard,
};

PrivilegedSchemesResult PrivilegedSchemesRegister(const std::vector<PrivilegedScheme>& schemes,
                                                  base::CommandLine* command_line);

}  // namespace brindlex

#endif  // SRC_BROWSER_SCHEME_LIST_STORE_H_
