#include "src/renderer/renderer_modules.h"

#include "src/renderer/renderer_frame_object.h"
#include "src/renderer/renderer_ipc_object.h"
#include "src/renderer/world_bridge.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

void RegisterRendererModules() {
  ProvideBuiltinModule(kRendererIpcModuleName, &InitializeRendererIpcModule);
  ProvideBuiltinModule(kContextBridgeModuleName, &InitializeContextBridgeModule);
  ProvideBuiltinModule(kWebFrameModuleName, &InitializeWebFrameModule);
}

}  // namespace brindlex
