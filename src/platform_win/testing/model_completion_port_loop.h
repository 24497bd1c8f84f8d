// ModelCompletionPortLoop: a loop that behaves towards its completion port as the script
// runtime's loop does on Windows, for tests of the loop poller. It owns a port (concurrency 1, as
// the loop library makes it), counts active handles and requests, keeps timers by due time on its
// own clock, posts the empty wake-up packet when a timer starts or an async handle is initialised,
// and runs once without blocking: it drops empty packets and dispatches the others (counted by
// overlapped pointer).
//
// Threading: StartTimer(), InitAsync() and SendAsyncWakeup() from any thread; the rest on the
// test's thread while no poll runs, as the integration's alternation guarantees.
#ifndef SRC_PLATFORM_WIN_TESTING_MODEL_COMPLETION_PORT_LOOP_H_
#define SRC_PLATFORM_WIN_TESTING_MODEL_COMPLETION_PORT_LOOP_H_

#include <atomic>
#include <map>
#include <vector>

#include "engine/base/lock.h"
#include "src/platform_win/completion_port_loop.h"
#include "winsys/kernel/completion_port.h"

namespace brindlex::testing {

class ModelCompletionPortLoop : public CompletionPortLoop {
 public:
  ModelCompletionPortLoop();
  ~ModelCompletionPortLoop() override;

  // CompletionPortLoop:
  winsys::HANDLE completion_port() const override { return port_; }
  void set_completion_port(winsys::HANDLE port) override { port_ = port; }
  unsigned active_handle_count() const override { return active_handles_; }
  unsigned active_request_count() const override { return active_requests_; }
  int BackendTimeout() const override;
  void SendAsyncWakeup() override;

  // An active timer due `due_in_ms` after the loop's cached time.
  void StartTimer(int due_in_ms);
  // An active async handle (the integration's wake-up).
  void InitAsync();
  void AddActiveRequest() { ++active_requests_; }
  void Stop() { stopped_ = true; }
  // Moves the loop's cached time on, as the start of a run does.
  void AdvanceTime(int ms) { now_ms_ += ms; }

  // One run without blocking: takes every queued packet, drops the empty ones, dispatches the
  // others, and ends due timers. Answers how many packets were dispatched.
  int RunOnce();
  // Overlapped pointers dispatched so far, in order.
  const std::vector<winsys::OVERLAPPED*>& dispatched() const { return dispatched_; }
  winsys::OVERLAPPED* async_overlapped() { return &async_overlapped_; }

 private:
  winsys::HANDLE port_;
  std::atomic<unsigned> active_handles_{0};
  unsigned active_requests_ = 0;
  bool stopped_ = false;
  int now_ms_ = 0;
  mutable base::Lock timers_lock_;
  std::multimap<int, int> timers_;  // due time → nothing; a count by due time
  winsys::OVERLAPPED async_overlapped_;
  std::vector<winsys::OVERLAPPED*> dispatched_;
};

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_MODEL_COMPLETION_PORT_LOOP_H_
