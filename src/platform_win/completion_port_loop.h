// CompletionPortLoop: what the loop poller reads, and may replace, of an event loop whose I/O
// completes through a completion port, as the script runtime's loop does on Windows (libuv's
// Windows build: the loop's port handle, its active handle and request counts, its backend
// timeout, and the wake-up that the loop's async handle sends).
//
// The loop posts one empty packet (0 bytes, key 0, no overlapped pointer) on its port whenever a
// timer starts or an async handle is initialised on it, so that a wait computed before the change
// ends; its own poll phase drops such packets. An async send posts a packet that carries the
// async handle's overlapped pointer, which the loop dispatches.
//
// Ownership: the loop belongs to its environment's owner and outlives the poller that reads it.
// Threading: the counts and the timeout are read on the embed thread while the owning thread is
// between runs of the loop (the integration's semaphore orders the two); SendAsyncWakeup() may be
// called from any thread.
#ifndef SRC_PLATFORM_WIN_COMPLETION_PORT_LOOP_H_
#define SRC_PLATFORM_WIN_COMPLETION_PORT_LOOP_H_

#include "winsys/kernel/handle.h"

namespace brindlex {

class CompletionPortLoop {
 public:
  virtual ~CompletionPortLoop() = default;

  virtual winsys::HANDLE completion_port() const = 0;
  // Takes `port` as the loop's port; the caller has closed the one it replaces.
  virtual void set_completion_port(winsys::HANDLE port) = 0;
  virtual unsigned active_handle_count() const = 0;
  virtual unsigned active_request_count() const = 0;
  // uv_backend_timeout(): 0 when the loop was stopped, has nothing active, or has pending
  // requests, idle handles or handles finishing their close; else the milliseconds until the
  // nearest timer, or -1 (no limit) without timers. The loop's cached time is not refreshed.
  virtual int BackendTimeout() const = 0;
  // The integration's wake-up (uv_async_send): a packet with the async handle's overlapped
  // pointer on the loop's port.
  virtual void SendAsyncWakeup() = 0;
};

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_COMPLETION_PORT_LOOP_H_
