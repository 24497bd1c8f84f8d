// Child processes for multi-process IPC tests and benchmarks: the running executable started
// again (fork, then exec of /proc/self/exe) with one end of a new message pipe left open and its
// number on the command line.
//
//   // in main(), before anything else:
//   std::string role;
//   ipc::MessagePipeHandle pipe;
//   if (ipc::test::IsChildProcess(argc, argv, &role, &pipe)) return RunChild(role,
//   std::move(pipe));
//
//   // in a test:
//   ipc::test::ChildProcess child;
//   ASSERT_TRUE(ipc::test::SpawnChild("echo-server", &child));
//   ... talk over child.pipe ...
//   EXPECT_EQ(child.Wait(), 0);
//
// Between fork and exec the child only makes async-signal-safe calls (fcntl, execv, _exit): the
// parent has other threads, whose locks the child's copy may hold.
//
// Threading: any thread.
#ifndef ENGINE_IPC_TESTING_CHILD_PROCESS_H_
#define ENGINE_IPC_TESTING_CHILD_PROCESS_H_

#include <sys/types.h>

#include <string>

#include "engine/ipc/message_pipe.h"

namespace ipc::test {

inline constexpr char kChildRoleSwitch[] = "--ipc-child-role=";
inline constexpr char kChildPipeSwitch[] = "--ipc-child-pipe=";

struct ChildProcess {
  pid_t pid = -1;
  MessagePipeHandle pipe;

  // The child's exit code, or -1 when it did not exit normally.
  int Wait();
  // Ends the child (SIGKILL), as a crash would.
  void Kill();
};

bool SpawnChild(const std::string& role, ChildProcess* child);
bool IsChildProcess(int argc, char** argv, std::string* role, MessagePipeHandle* pipe);

}  // namespace ipc::test

#endif  // ENGINE_IPC_TESTING_CHILD_PROCESS_H_
