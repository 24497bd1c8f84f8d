/*
 * Maps a process type number to a fixed English name through one switch; the returned views point
 * at string literals, so they stay valid for the life of the program.
 */
#include "engine/content/process_type.h"

namespace content {

std::string_view GetProcessTypeNameInEnglish(int32_t type) {
  switch (type) {
    case kProcessTypeBrowser:
      return "Browser";
    case kProcessTypeRenderer:
      return "Tab";
    case kProcessTypeUtility:
      return "Utility";
    case kProcessTypeZygote:
      return "Zygote";
    case kProcessTypeSandboxHelper:
      return "Sandbox helper";
    case kProcessTypeGpu:
      return "GPU";
    case kProcessTypePpapiPlugin:
      return "Pepper Plugin";
    case kProcessTypePpapiBroker:
      return "Pepper Plugin Broker";
    default:
      return "Unknown";
  }
}

}  // namespace content
