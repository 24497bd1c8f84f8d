// GpuClient: the runtime's client of the gpu process (the start-up delegate makes it through the
// gpu-client factory and owns it for the life of the process). It keeps no state; its one hook
// runs when the gpu process starts: with kShowFaultDialogsVariable set in the environment, the
// process's error mode stops suppressing the fault error box (its other bits stay).
//
// Threading: the gpu process's main thread.
#ifndef SRC_BROWSER_GPU_CLIENT_H_
#define SRC_BROWSER_GPU_CLIENT_H_

#include "engine/content/content_gpu_client.h"

namespace brindlex {

class GpuClient : public content::ContentGpuClient {
 public:
  // content::ContentGpuClient:
  void GpuProcessStarting() override;
};

// What GpuClient::GpuProcessStarting() does.
void GpuClientStartHook();

}  // namespace brindlex

#endif  // SRC_BROWSER_GPU_CLIENT_H_
