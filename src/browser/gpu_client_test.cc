/*
 * Runs the gpu start hook against the real process error mode, first without the variable and then
 * with it.
 */
#include "src/browser/gpu_client.h"

#include <string>

#include "engine/base/environment.h"
#include "gtest/gtest.h"
#include "src/common/fault_dialog_switches.h"
#include "winsys/process/error_mode.h"

namespace brindlex {
namespace {

TEST(GpuClientTest, TheStartHookShowsTheFaultBoxOnlyWhenTheVariableIsSet) {
  const std::string variable(kShowFaultDialogsVariable);
  const uint32_t suppressing =
      winsys::kFailCriticalErrors | winsys::kNoGpFaultErrorBox | winsys::kNoOpenFileErrorBox;
  std::unique_ptr<base::Environment> environment = base::Environment::Create();
  // The error mode belongs to the whole process, so it is saved here and put back at the end.
  const uint32_t saved = winsys::GetProcessErrorMode();

  environment->UnSetVar(variable);
  winsys::SetProcessErrorMode(suppressing);
  GpuClient client;
  client.GpuProcessStarting();
  EXPECT_EQ(winsys::GetProcessErrorMode(), suppressing);

  // Any value, the empty one too.
  environment->SetVar(variable, "");
  client.GpuProcessStarting();
  // Just the fault box bit is cleared; the other two stay set.
  EXPECT_EQ(winsys::GetProcessErrorMode(),
            winsys::kFailCriticalErrors | winsys::kNoOpenFileErrorBox);

  environment->UnSetVar(variable);
  winsys::SetProcessErrorMode(saved);
}

}  // namespace
}  // namespace brindlex
