// The namespaces of a sandboxed child process: a user namespace of its own (in which it holds
// nothing of the user's), a network namespace with no interface but an unconfigured loopback,
// and a root directory that is empty and stays empty.
//
// Threading: the process's primary thread. Entering the user namespace needs a process with one
// thread; the empty root holds for every thread (they share one file-system view).
#ifndef ENGINE_SANDBOX_NAMESPACE_SANDBOX_H_
#define ENGINE_SANDBOX_NAMESPACE_SANDBOX_H_

#include <string>

namespace sandbox {

// Moves the process into new user and network namespaces, keeping its user and group ids as
// they were outside. False, with the reason, when the kernel refuses (too many threads, user
// namespaces switched off); the process is then as it was.
bool EnterUserAndNetworkNamespaces(std::string* error);

// Makes the root and working directory an empty directory that nothing can add to, then drops
// every capability the process holds in its namespace. False, with the reason, when it cannot.
bool EnterEmptyRoot(std::string* error);

}  // namespace sandbox

#endif  // ENGINE_SANDBOX_NAMESPACE_SANDBOX_H_
