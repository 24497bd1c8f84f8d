// The IPC core: the process-wide state that message pipes stand on. A process initialises it
// once, during start-up, before it makes its first pipe; the content main runner (or its
// delegate) does so.
//
// Threading: InitializeIpcCore() on the primary thread during start-up; the query on any thread.
#ifndef ENGINE_IPC_IPC_CORE_H_
#define ENGINE_IPC_IPC_CORE_H_

namespace ipc {

// Later calls do nothing.
void InitializeIpcCore();
bool IsIpcCoreInitialized();

// For tests that start a process's start-up more than once.
void ResetIpcCoreForTesting();

}  // namespace ipc

#endif  // ENGINE_IPC_IPC_CORE_H_
