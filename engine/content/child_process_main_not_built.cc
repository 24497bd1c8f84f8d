#include <cstdio>
#include <string>

#include "engine/base/logging.h"
#include "engine/content/child_process_main.h"
#include "engine/content/content_client.h"
#include "engine/content/content_gpu_client.h"
#include "engine/content/content_switches.h"

namespace content {

namespace {

// The child mains are not part of this build yet: say so, through the log and on standard error,
// and end with the "not built" code, so that callers and tests see a clear failure instead of a
// silent success.
int ReportChildMainNotBuilt(const char* process_type) {
  const std::string line =
      std::string("brindlex: the ") + process_type + std::string(kChildMainNotBuiltEnd);
  LOG(ERROR) << line;
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  return kExitCodeChildMainNotBuilt;
}

}  // namespace

int PluginMain(MainFunctionParams /*params*/) {
  return ReportChildMainNotBuilt(switches::kPluginProcess);
}

int GpuMain(MainFunctionParams /*params*/) {
  // The embedder's start hook runs even though the service itself is not built.
  if (ContentClient* client = GetContentClient(); client && client->gpu())
    client->gpu()->GpuProcessStarting();
  return ReportChildMainNotBuilt(switches::kGpuProcess);
}

}  // namespace content
