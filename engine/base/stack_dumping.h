// In-process stack dumping: a diagnostic aid that, once enabled, writes a stack trace of the
// faulting thread to standard error when the process dies of a fatal signal (segmentation fault,
// bus error, illegal instruction, floating-point error, abort), then lets the signal end the
// process as it would have.
//
// Threading: EnableInProcessStackDumping() on the primary thread during start-up.
#ifndef ENGINE_BASE_STACK_DUMPING_H_
#define ENGINE_BASE_STACK_DUMPING_H_

namespace base::debug {

// Installs the handlers; later calls do nothing. False when a handler could not be installed.
bool EnableInProcessStackDumping();
bool IsInProcessStackDumpingEnabled();

}  // namespace base::debug

#endif  // ENGINE_BASE_STACK_DUMPING_H_
