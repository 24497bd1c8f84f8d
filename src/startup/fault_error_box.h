// The system's fault error box: a process that crashes may show the user a box saying so. Child
// processes suppress it (a crash of one is reported by the crash kit instead), unless a
// developer asks to see it (kShowFaultDialogsVariable, src/common/fault_dialog_switches.h).
//
// Threading: any thread; meant for start-up.
#ifndef SRC_STARTUP_FAULT_ERROR_BOX_H_
#define SRC_STARTUP_FAULT_ERROR_BOX_H_

namespace brindlex {

// True when the environment holds kShowFaultDialogsVariable (its value is not read).
bool FaultDialogsRequested();

// Clears the bit of the process's error mode that suppresses the fault error box, keeping the
// mode's other bits.
void AllowFaultErrorBox();

}  // namespace brindlex

#endif  // SRC_STARTUP_FAULT_ERROR_BOX_H_
