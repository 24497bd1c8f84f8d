// The engine's process types: the numbers by which it tells its processes apart, and their
// English names (what diagnostics and the application's metrics report).
#ifndef ENGINE_CONTENT_PROCESS_TYPE_H_
#define ENGINE_CONTENT_PROCESS_TYPE_H_

#include <cstdint>
#include <string_view>

namespace content {

// The platform's numbering; 4 and 5 are retired and never reported.
enum ProcessType : int32_t {
  kProcessTypeUnknown = 1,
  kProcessTypeBrowser = 2,
  kProcessTypeRenderer = 3,
  kProcessTypeUtility = 6,
  kProcessTypeZygote = 7,
  kProcessTypeSandboxHelper = 8,
  kProcessTypeGpu = 9,
  kProcessTypePpapiPlugin = 10,
  kProcessTypePpapiBroker = 11,
};

// "Browser", "Tab", "Utility", "Zygote", "Sandbox helper", "GPU", "Pepper Plugin",
// "Pepper Plugin Broker"; "Unknown" for every other number.
std::string_view GetProcessTypeNameInEnglish(int32_t type);

}  // namespace content

#endif  // ENGINE_CONTENT_PROCESS_TYPE_H_
