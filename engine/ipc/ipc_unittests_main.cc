// The IPC unit tests' main: the usual GoogleTest run, or, when started by a test as a child
// process (testing/child_process.h), that child's role.
#include <string>

#include "engine/ipc/message_pipe.h"
#include "engine/ipc/testing/child_process.h"
#include "gtest/gtest.h"

namespace ipc::test {
// Defined by the multi-process tests.
int RunTestChild(const std::string& role, MessagePipeHandle pipe);
}  // namespace ipc::test

int main(int argc, char** argv) {
  std::string role;
  ipc::MessagePipeHandle pipe;
  if (ipc::test::IsChildProcess(argc, argv, &role, &pipe))
    return ipc::test::RunTestChild(role, std::move(pipe));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
