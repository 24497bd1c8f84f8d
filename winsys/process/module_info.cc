/*
 * Derives the product name from the executable's current path on each call and takes the version
 * from a build-time macro, without which the compile stops.
 */
#include "winsys/process/module_info.h"

#include "engine/base/base_paths.h"
#include "engine/base/file_path.h"
#include "engine/base/path_service.h"

#ifndef WINSYS_EXECUTABLE_VERSION
#error "the build gives the executable's version as WINSYS_EXECUTABLE_VERSION"
#endif

namespace winsys {

std::string ExecutableProductName() {
  base::FilePath executable;
  if (!base::PathService::Get(base::FILE_EXE, &executable))
    return {};
  // A path ending in "My App.exe" gives "My App".
  return executable.BaseName().RemoveFinalExtension().value();
}

std::string ExecutableNameText() {
  return ExecutableProductName();
}

std::string ExecutableVersionText() {
  return WINSYS_EXECUTABLE_VERSION;
}

}  // namespace winsys
