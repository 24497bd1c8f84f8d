// The system-call filter of a sandboxed child process: what a renderer (or a utility process of
// a sandboxed kind) may still ask of the kernel once its start-up is over.
//
// Allowed: reading, writing and polling the descriptors the process holds (its channel, pipes,
// shared memory it made itself), memory, threads and futexes, time, its own identity, and
// signals to itself. Refused with EPERM, so that code which only looks for a file carries on
// without it: every call that names a path (open, stat, access, readlink, mkdir, …) and a few
// queries with a harmless failure (scheduling priority, other processes' limits). Anything else
// ends the process at once (SIGSYS, which its host reports as killed): sockets of any family but
// a local pair, connect, execve, fork, ptrace, mount, namespaces, kernel keys and the like.
//
// Threading: EngageSystemCallFilter() on any thread, once; the filter then holds for every
// thread of the process (and any it starts later), for the rest of its life.
#ifndef ENGINE_SANDBOX_SYSTEM_CALL_POLICY_H_
#define ENGINE_SANDBOX_SYSTEM_CALL_POLICY_H_

#include <string>

namespace sandbox {

// Loads the filter. False, with the reason in `error`, when the kernel refused it (the process
// is then unconfined; the caller decides whether it may go on).
bool EngageSystemCallFilter(std::string* error);

// Whether this kernel can filter system calls at all.
bool KernelSupportsSystemCallFilter();

}  // namespace sandbox

#endif  // ENGINE_SANDBOX_SYSTEM_CALL_POLICY_H_
