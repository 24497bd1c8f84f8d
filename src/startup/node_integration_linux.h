// The Node integration of this platform: the embed thread's poll is an epoll wait on the loop's
// backend descriptor, with the timeout the loop itself would use.
//
// libuv's backend on Linux is an epoll descriptor that becomes readable while the loop has I/O
// ready. Waiting on it from a second epoll instance reports that without taking the events, which
// the owner's next pass then handles. The wait also returns when the wake-up handle is sent, which
// is how destruction and the owner's "the loop changed" reach a poll in progress.
//
// Threading: as NodeIntegration; PollEvents() on the embed thread.
#ifndef SRC_STARTUP_NODE_INTEGRATION_LINUX_H_
#define SRC_STARTUP_NODE_INTEGRATION_LINUX_H_

#include "src/startup/node_integration.h"

namespace brindlex {

class NodeIntegrationLinux : public NodeIntegration {
 public:
  explicit NodeIntegrationLinux(NodeIntegrationKind kind);
  ~NodeIntegrationLinux() override;

 protected:
  // NodeIntegration:
  void PollEvents(int timeout_ms) override;
  bool LoopHasUnregisteredChanges() const override;

 private:
  // Watches the loop's backend descriptor; owned.
  int epoll_fd_ = -1;
};

}  // namespace brindlex

#endif  // SRC_STARTUP_NODE_INTEGRATION_LINUX_H_
