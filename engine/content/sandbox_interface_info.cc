#include "engine/content/sandbox_interface_info.h"

#include "engine/base/logging.h"

namespace content {

void InitializeSandboxInfo(SandboxInterfaceInfo* info) {
  CHECK(info);
  info->initialized = true;
}

}  // namespace content
