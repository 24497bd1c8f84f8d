// The steps of the child-process policy that ask the Windows platform layer.
#include "src/browser/child_process_policy.h"

#include <string>

#include "engine/base/utf_string_conversions.h"
#include "winsys/shell/app_user_model_id.h"

namespace brindlex {

void AppendAppUserModelIdSwitch(base::CommandLine* command_line) {
  std::u16string id;
  if (winsys::GetCurrentProcessExplicitAppUserModelID(&id) && !id.empty())
    command_line->AppendSwitchNative(switches::kAppUserModelId, base::UTF16ToUTF8(id));
}

}  // namespace brindlex
