#include "src/startup/application_packaging.h"

#include <memory>

#include "engine/base/base_paths.h"
#include "engine/base/environment.h"
#include "engine/base/file_path.h"
#include "engine/base/path_service.h"
#include "engine/base/string_util.h"

namespace brindlex {

static_assert(kTreatAsPackagedVariable.size() == 26);

bool IsPackagedApplication() {
  if (base::Environment::Create()->HasVar(kTreatAsPackagedVariable))
    return true;
  base::FilePath executable;
  if (!base::PathService::Get(base::FILE_EXE, &executable))
    return true;
  // The name in capitals is still the development executable, as on a file system that ignores
  // case; one character more is another product.
  return base::ToLowerASCII(executable.BaseName().value()) != kDevelopmentExecutableName;
}

}  // namespace brindlex
