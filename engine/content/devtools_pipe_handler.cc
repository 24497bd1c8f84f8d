/*
 * Moves NUL-ended messages between two inherited descriptors and a browser target, across two
 * threads. Start refuses unless both descriptors passed the check made before main(); the
 * constructor then starts the thread and posts PipeIo::Begin to it. Bytes read there are cut at
 * the NULs and posted to OnMessage on the UI thread, while the target's output goes through Send,
 * which posts PipeIo::Write. From Begin until deletion, PipeIo's buffers and watches are used on
 * the handler's thread alone, so they need no lock.
 */
#include "engine/content/devtools_pipe_handler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/base/eintr_wrapper.h"
#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/content/browser_thread.h"
#include "engine/content/devtools_browser_target.h"
#include "engine/ipc/message_pump_epoll.h"

namespace content {
namespace {

// The largest message the client may send.
constexpr size_t kMaxMessageBytes = 256 * 1024 * 1024;

// A closed descriptor makes fstat fail and counts as no; so does a regular file or a terminal.
bool IsPipeOrSocket(int fd) {
  struct stat info = {};
  return fstat(fd, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

// Read before main(): what the process inherited, before it opened anything of its own.
const bool g_inherited_pipe =
    IsPipeOrSocket(kDevToolsPipeReadFd) && IsPipeOrSocket(kDevToolsPipeWriteFd);

}  // namespace

// The two descriptors, on the handler's thread.
class DevToolsPipeHandler::PipeIo : public ipc::FdWatcher {
 public:
  PipeIo(base::WeakPtr<DevToolsPipeHandler> handler, base::OnceClosure on_close)
      : handler_(std::move(handler)), on_close_(std::move(on_close)) {}

  // On the handler's thread, first.
  void Begin() {
    // Both loops below run until EAGAIN, so a blocking descriptor would hang the thread, and with
    // it the destructor's join. The other flags are kept.
    for (int fd : {kDevToolsPipeReadFd, kDevToolsPipeWriteFd})
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    read_watch_.Watch(ipc::MessagePumpEpoll::Current(), kDevToolsPipeReadFd,
                      ipc::FdWatchController::kRead, this);
  }

  void Write(std::string message) {
    if (closed_)
      return;
    // Appended behind whatever is still unsent, so messages keep their order and never mix.
    out_ += message;
    out_.push_back('\0');
    Flush();
  }

  // ipc::FdWatcher:
  void OnFdReadable(int fd) override {
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t read = HANDLE_EINTR(::read(kDevToolsPipeReadFd, buffer, sizeof(buffer)));
      if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return;
      // Zero is the end of the stream; other errors are treated alike. An unfinished message left
      // in in_ is never posted.
      if (read <= 0) {
        Close();
        return;
      }
      in_.append(buffer, static_cast<size_t>(read));
      size_t end;
      // One read may hold several messages or part of one: with "{a}", a NUL and "{b" in in_,
      // "{a}" is posted and "{b" waits for the next read.
      while ((end = in_.find('\0')) != std::string::npos) {
        std::string message = in_.substr(0, end);
        in_.erase(0, end + 1);
        BrowserThread::GetTaskRunnerForThread(BrowserThread::UI)
            ->PostTask(FROM_HERE, base::BindOnce(&DevToolsPipeHandler::OnMessage, handler_,
                                                 std::move(message)));
      }
      // Only the unfinished tail is measured, after the complete messages are taken out, so a
      // burst of short ones does not count towards the limit.
      if (in_.size() > kMaxMessageBytes) {
        LOG(ERROR) << "the debugging pipe's message is too long";
        Close();
        return;
      }
    }
  }
  void OnFdWritable(int fd) override { Flush(); }

 private:
  // Writes at once and watches for room only when the pipe is full; OnFdWritable then resumes
  // here.
  void Flush() {
    while (!out_.empty()) {
      const ssize_t written = HANDLE_EINTR(::write(kDevToolsPipeWriteFd, out_.data(), out_.size()));
      if (written < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
          if (!write_watch_.interest())
            write_watch_.Watch(ipc::MessagePumpEpoll::Current(), kDevToolsPipeWriteFd,
                               ipc::FdWatchController::kWrite, this);
          return;
        }
        Close();
        return;
      }
      // A short write removes only what was sent: 60 of 100 bytes written leaves 40 for the next
      // turn.
      out_.erase(0, static_cast<size_t>(written));
    }
    write_watch_.Stop();
  }

  // closed_ is set before on_close_ runs, so a second call returns early and later Writes are
  // dropped.
  void Close() {
    if (closed_)
      return;
    closed_ = true;
    read_watch_.Stop();
    write_watch_.Stop();
    if (on_close_)
      std::move(on_close_).Run();
  }

  const base::WeakPtr<DevToolsPipeHandler> handler_;
  base::OnceClosure on_close_;
  ipc::FdWatchController read_watch_;
  ipc::FdWatchController write_watch_;
  std::string in_;
  std::string out_;
  bool closed_ = false;
};

// static
std::unique_ptr<DevToolsPipeHandler> DevToolsPipeHandler::Start(DevToolsManagerDelegate* delegate,
                                                                base::OnceClosure on_close) {
  if (!g_inherited_pipe) {
    LOG(ERROR) << "remote debugging over a pipe needs descriptors " << kDevToolsPipeReadFd
               << " and " << kDevToolsPipeWriteFd << " open from the start";
    return nullptr;
  }
  std::unique_ptr<DevToolsPipeHandler> handler(
      new DevToolsPipeHandler(delegate, std::move(on_close)));
  // The constructor cannot return a failure; a null io_ is how it reports that the thread did not
  // start.
  if (!handler->io_)
    return nullptr;
  return handler;
}

DevToolsPipeHandler::DevToolsPipeHandler(DevToolsManagerDelegate* delegate,
                                         base::OnceClosure on_close) {
  target_ = std::make_unique<DevToolsBrowserTarget>(
      delegate, base::BindRepeating(&DevToolsPipeHandler::Send, weak_factory_.GetWeakPtr()));
  base::Thread::Options options;
  options.message_pump_factory = base::BindOnce(&ipc::MessagePumpEpoll::Create);
  if (!thread_.StartWithOptions(std::move(options)))
    return;
  // Made here, used only on the handler's thread from now on.
  io_ = new PipeIo(weak_factory_.GetWeakPtr(), std::move(on_close));
  thread_.task_runner()->PostTask(FROM_HERE, base::BindOnce(&PipeIo::Begin, io_));
}

// The order matters: once the weak pointers are invalid and the target is gone, no further Write
// is posted, so the deletion queues behind every earlier use of io_. It runs on the handler's
// thread because the watches belong to that thread's pump.
DevToolsPipeHandler::~DevToolsPipeHandler() {
  weak_factory_.InvalidateWeakPtrs();
  target_.reset();
  if (io_) {
    thread_.task_runner()->PostTask(FROM_HERE, base::BindOnce([](PipeIo* io) { delete io; }, io_));
  }
  thread_.Stop();
}

void DevToolsPipeHandler::OnMessage(std::string message) {
  if (target_)
    target_->DispatchProtocolMessage(std::move(message));
}

void DevToolsPipeHandler::Send(std::string message) {
  thread_.task_runner()->PostTask(
      FROM_HERE, base::BindOnce([](PipeIo* io, std::string message) { io->Write(message); }, io_,
                                std::move(message)));
}

}  // namespace content
