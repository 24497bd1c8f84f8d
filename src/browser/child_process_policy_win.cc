// The steps of the child-process policy that ask the Windows platform layer.
#include "src/browser/child_process_policy.h"

#include <string>

#include "engine/base/utf_string_conversions.h"
#include "src/browser/application_user_model_id.h"

namespace brindlex {

void AppendAppUserModelIdSwitch(base::CommandLine* command_line) {
  const std::u16string id = GetAppUserModelIdThunk();
  if (!id.empty())
    command_line->AppendSwitchNative(switches::kAppUserModelId, base::UTF16ToUTF8(id));
}

}  // namespace brindlex
