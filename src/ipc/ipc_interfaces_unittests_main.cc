// The interface unit tests' main: the usual GoogleTest run, or, when started by a test as a child
// process (engine/ipc/testing/child_process.h), that child's role.
#include <string>

#include "engine/ipc/message_pipe.h"
#include "engine/ipc/testing/child_process.h"
#include "gtest/gtest.h"

namespace brindlex {
// Defined by the multi-process tests.
int RunInterfaceTestChild(const std::string& role, ipc::MessagePipeHandle pipe);
}  // namespace brindlex

int main(int argc, char** argv) {
  std::string role;
  ipc::MessagePipeHandle pipe;
  if (ipc::test::IsChildProcess(argc, argv, &role, &pipe))
    return brindlex::RunInterfaceTestChild(role, std::move(pipe));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
