// The environment variable that keeps the system's fault error box on in processes that would
// otherwise suppress it (any value; it is not read), so that a developer sees where a child
// process crashed. The main process clears the suppression always; the gpu process and the
// processes that carry Node do when the variable is set.
#ifndef SRC_COMMON_FAULT_DIALOG_SWITCHES_H_
#define SRC_COMMON_FAULT_DIALOG_SWITCHES_H_

#include <string_view>

namespace brindlex {

inline constexpr std::string_view kShowFaultDialogsVariable = "BRINDLEX_SHOW_FAULT_DIALOGS";
static_assert(kShowFaultDialogsVariable.size() == 27);

}  // namespace brindlex

#endif  // SRC_COMMON_FAULT_DIALOG_SWITCHES_H_
