#include "src/platform_win/platform_loop_poller.h"

#include "engine/base/logging.h"
#include "engine/base/sys_info.h"
#include "src/platform_win/testing/platform_loop_poller_testing.h"
#include "winsys/kernel/completion_port.h"

namespace brindlex {

namespace {

// A port of concurrency 1 may keep the only processor's two threads (the owner's run and the
// embed thread's wait) from taking turns; 2 lets both run.
constexpr winsys::DWORD kSingleProcessorPortConcurrency = 2;

bool IsRealHandle(winsys::HANDLE handle) {
  return handle != nullptr && handle != winsys::INVALID_HANDLE_VALUE;
}

void ReplaceCompletionPort(CompletionPortLoop* loop) {
  // Nothing may have been associated with the old port yet.
  CHECK(loop->active_handle_count() == 0 && loop->active_request_count() == 0);
  if (IsRealHandle(loop->completion_port()))
    winsys::CloseHandle(loop->completion_port());
  // Stored unchecked: a loop without a working port receives no completions, and the poll then
  // only times out.
  loop->set_completion_port(winsys::CreateIoCompletionPort(winsys::INVALID_HANDLE_VALUE, nullptr, 0,
                                                           kSingleProcessorPortConcurrency));
}

}  // namespace

PlatformLoopPoller::PlatformLoopPoller(NodeIntegrationKind kind, CompletionPortLoop* loop)
    : NodeIntegration(kind), loop_(loop) {}

PlatformLoopPoller::~PlatformLoopPoller() {
  // The embed thread may be waiting on the port.
  StopEmbedThread();
}

void PlatformLoopPoller::PollLoopEvents() {
  const int timeout_ms = loop_->BackendTimeout();
  winsys::DWORD bytes = 0;
  winsys::ULONG_PTR key = 0;
  winsys::OVERLAPPED* overlapped = nullptr;
  // The result is not needed: a time-out or a failure leaves `overlapped` null, and the owner's
  // next run finds whatever is due.
  winsys::GetQueuedCompletionStatus(loop_->completion_port(), &bytes, &key, &overlapped,
                                    static_cast<winsys::DWORD>(timeout_ms));
  if (overlapped)
    winsys::PostQueuedCompletionStatus(loop_->completion_port(), bytes, key, overlapped);
}

void PlatformLoopPoller::PollEvents(int /*timeout_ms*/) {
  // The loop's own timeout, read here: the handed one comes from the loop library's backend.
  PollLoopEvents();
}

void PlatformLoopPoller::WakePoll() {
  loop_->SendAsyncWakeup();
}

std::unique_ptr<PlatformLoopPoller> CreatePlatformLoopPoller(NodeIntegrationKind kind,
                                                             CompletionPortLoop* loop) {
  return testing::CreatePlatformLoopPollerWithProcessors(kind, loop,
                                                         base::SysInfo::NumberOfProcessors());
}

namespace testing {

std::unique_ptr<PlatformLoopPoller> CreatePlatformLoopPollerWithProcessors(NodeIntegrationKind kind,
                                                                           CompletionPortLoop* loop,
                                                                           int processor_count) {
  auto poller = std::make_unique<PlatformLoopPoller>(kind, loop);
  if (processor_count == 1)
    ReplaceCompletionPort(loop);
  return poller;
}

}  // namespace testing

}  // namespace brindlex
