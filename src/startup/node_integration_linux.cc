#include "src/startup/node_integration_linux.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/logging.h"

namespace brindlex {

// static
std::unique_ptr<NodeIntegration> NodeIntegration::Create(NodeIntegrationKind kind) {
  return std::make_unique<NodeIntegrationLinux>(kind);
}

NodeIntegrationLinux::NodeIntegrationLinux(NodeIntegrationKind kind) : NodeIntegration(kind) {
  epoll_fd_ = epoll_create1(EPOLL_CLOEXEC);
  CHECK(epoll_fd_ >= 0) << "epoll_create1: " << std::strerror(errno) << " ";
  epoll_event backend = {};
  backend.events = EPOLLIN;
  CHECK(epoll_ctl(epoll_fd_, EPOLL_CTL_ADD, uv_backend_fd(uv_loop()), &backend) == 0)
      << "watching the loop's backend descriptor: " << std::strerror(errno) << " ";
}

NodeIntegrationLinux::~NodeIntegrationLinux() {
  // The embed thread may be waiting on the descriptor.
  StopEmbedThread();
  IGNORE_EINTR(close(epoll_fd_));
}

void NodeIntegrationLinux::PollEvents(int timeout_ms) {
  // A signal cuts the wait short; wait again for what is left of the loop's timeout.
  const uint64_t deadline_ms =
      timeout_ms > 0 ? uv_hrtime() / 1000000 + static_cast<uint64_t>(timeout_ms) : 0;
  for (;;) {
    epoll_event event;
    if (epoll_wait(epoll_fd_, &event, 1, timeout_ms) >= 0 || errno != EINTR)
      return;
    if (timeout_ms > 0) {
      const uint64_t now_ms = uv_hrtime() / 1000000;
      timeout_ms = now_ms >= deadline_ms ? 0 : static_cast<int>(deadline_ms - now_ms);
    }
  }
}

bool NodeIntegrationLinux::LoopHasUnregisteredChanges() const {
  // libuv queues a watcher that starts or changes between passes and hands it to epoll only in
  // its next poll; until then the backend descriptor cannot report it. The queue is a field of the
  // loop's platform part that libuv documents as private; an empty queue points at itself.
  const uv_loop_t* loop = uv_loop();
  return loop->watcher_queue[0] != static_cast<const void*>(&loop->watcher_queue);
}

}  // namespace brindlex
