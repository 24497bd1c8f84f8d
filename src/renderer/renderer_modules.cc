#include "src/renderer/renderer_modules.h"

#include "src/renderer/renderer_ipc_object.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

void RegisterRendererModules() {
  ProvideBuiltinModule(kRendererIpcModuleName, &InitializeRendererIpcModule);
}

}  // namespace brindlex
