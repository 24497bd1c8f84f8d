// Which role the current process plays, from the process-type switch of its command line.
//
// The predicates read the switch once, on their first call, and answer that for the rest of the
// process's life (later changes of the command line do not move them): they sit on hot paths and
// cost a single load afterwards. A process-type value that is not pure ASCII reads as empty, so
// such a process counts as the main process. A process that is neither main, renderer nor utility
// (GPU, crash handler, relauncher) answers false to all three.
//
// Threading: any thread, at any time after base::CommandLine::Init() ran for the process.
#ifndef SRC_COMMON_PROCESS_ROLE_H_
#define SRC_COMMON_PROCESS_ROLE_H_

#include <string>
#include "engine/content/content_switches.h"

namespace brindlex {

// The process-type switch's current value; empty in the main process. Read afresh on every call.
std::string GetProcessTypeText();

// No process type.
bool IsMainProcess();
// The process type is exactly content::switches::kRendererProcess (same bytes, same case).
bool IsRendererProcess();
// The process type is exactly content::switches::kUtilityProcess.
bool IsUtilityProcess();

}  // namespace brindlex

#endif  // SRC_COMMON_PROCESS_ROLE_H_
