// The process bindings' questions to the platform.
#include "src/startup/environment_process_bindings.h"

#include "winsys/process/package_identity.h"

namespace brindlex {

bool PlatformHasPackageIdentity() {
  return winsys::HasPackageIdentity();
}

}  // namespace brindlex
