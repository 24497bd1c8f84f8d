// PlatformLoopPoller: the Windows poll step of the script runtime's loop integration. The embed
// thread waits on the loop's completion port for as long as the loop's timers allow, and leaves a
// completion that ended the wait where the loop will find it: a packet with an overlapped pointer
// is posted back unchanged, for the owning thread's next run of the loop to dispatch; an empty
// wake-up packet (which the loop would drop) is consumed. The poller never runs loop callbacks.
//
// Which poll runs where: this poll needs a loop whose I/O completes through a completion port,
// which is what the runtime's loop is on Windows. The loop library of this build completes I/O
// through epoll, so every process role here (main process, renderers with Node, utility
// processes, web workers) keeps the epoll poll of node_integration_linux.h on the real loop, and
// this poll runs on loops that have a port (the model loop of the tests).
//
// On a machine with exactly one logical processor the loop's port, made with a concurrency value
// of 1, would let the owning thread's run and this wait starve each other: creation replaces it
// with a port of concurrency 2, before the loop has anything active (a fatal check otherwise).
//
// Ownership: the process role's owner owns the poller (as any NodeIntegration); `loop` is not
// owned and outlives it.
// Threading: creation and destruction on the owning thread; PollLoopEvents() on the embed thread.
#ifndef SRC_PLATFORM_WIN_PLATFORM_LOOP_POLLER_H_
#define SRC_PLATFORM_WIN_PLATFORM_LOOP_POLLER_H_

#include <memory>

#include "src/platform_win/completion_port_loop.h"
#include "src/startup/node_integration.h"

namespace brindlex {

class PlatformLoopPoller : public NodeIntegration {
 public:
  PlatformLoopPoller(NodeIntegrationKind kind, CompletionPortLoop* loop);
  ~PlatformLoopPoller() override;

  // One poll: waits on the loop's port for the loop's backend timeout (-1: no limit) and puts a
  // dequeued completion that has an overlapped pointer back, exactly once. Embed thread only.
  void PollLoopEvents();

  CompletionPortLoop* completion_port_loop() const { return loop_; }

 protected:
  // NodeIntegration:
  void PollEvents(int timeout_ms) override;
  void WakePoll() override;

 private:
  CompletionPortLoop* const loop_;
};

// The poller of a process role; the caller owns it.
std::unique_ptr<PlatformLoopPoller> CreatePlatformLoopPoller(NodeIntegrationKind kind,
                                                             CompletionPortLoop* loop);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_PLATFORM_LOOP_POLLER_H_
