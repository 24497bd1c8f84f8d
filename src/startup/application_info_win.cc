// The application's facts that the platform reads from the executable.
#include "src/startup/application_info.h"

#include "winsys/process/module_info.h"

namespace brindlex {

std::string PlatformApplicationName() {
  return winsys::ExecutableProductName();
}

std::string PlatformExecutableName() {
  return winsys::ExecutableNameText();
}

std::string PlatformExecutableVersion() {
  return winsys::ExecutableVersionText();
}

}  // namespace brindlex
