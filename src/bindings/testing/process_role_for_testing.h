// For tests of role-dependent behaviour. The role queries cache their answers per process, so
// tests of another role than the test process's own (main) run in a death-test child:
//
//   EXPECT_EXIT({
//     BecomeProcessOfType(content::switches::kRendererProcess, isolate());
//     ...EXPECT_* on the renderer behaviour...
//     v8_helpers::testing::ExitWithTestResult();
//   }, ::testing::ExitedWithCode(0), "");
//
// The child (the "threadsafe" death-test style re-runs the binary) must not ask any role query
// before this call. Test-only; nothing in the library uses it.
#ifndef SRC_BINDINGS_TESTING_PROCESS_ROLE_FOR_TESTING_H_
#define SRC_BINDINGS_TESTING_PROCESS_ROLE_FOR_TESTING_H_

#include <v8.h>

#include <string>

#include "engine/base/command_line.h"
#include "engine/base/logging.h"
#include "engine/content/content_switches.h"
#include "src/common/process_switches.h"

namespace brindlex {

// Gives this process the command line of a child of `process_type`, and gives `isolate` the
// scoped microtask policy under which child processes run their isolates.
inline void BecomeProcessOfType(const char* process_type, v8::Isolate* isolate) {
  const std::string type_switch =
      std::string("--") + content::switches::kProcessType + "=" + process_type;
  const char* argv[] = {"brindlex", type_switch.c_str()};
  base::CommandLine::Reset();
  CHECK(base::CommandLine::Init(2, argv));
  isolate->SetMicrotasksPolicy(v8::MicrotasksPolicy::kScoped);
}

}  // namespace brindlex

#endif  // SRC_BINDINGS_TESTING_PROCESS_ROLE_FOR_TESTING_H_
