#include "engine/ipc/channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/eintr_wrapper.h"
#include "engine/base/logging.h"
#include "engine/base/waitable_event.h"
#include "engine/ipc/message_builder.h"

namespace ipc {
namespace {

constexpr size_t kFramePrefixBytes = 8;
constexpr size_t kMinReadBufferBytes = 64 * 1024;
// A few reads per wake-up, so that one busy pipe cannot keep the I/O thread from the others.
constexpr int kMaxReadsPerWakeUp = 8;
// The most descriptors one recvmsg() can hand over on this system.
constexpr size_t kMaxDescriptorsPerRead = 253;
// Descriptors that arrived ahead of their frames; more than a few frames' worth is an attack.
constexpr size_t kMaxQueuedDescriptors = 4 * kMaxHandlesPerMessage;

struct FramePrefix {
  uint32_t message_bytes;
  uint32_t handle_count;
};

FramePrefix MakePrefix(const Message& message) {
  return {static_cast<uint32_t>(message.num_bytes()),
          static_cast<uint32_t>(message.handles().size())};
}

bool SetNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK || fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0);
}

// The pieces of a frame: its prefix, the message's own bytes and its segments.
constexpr size_t kMaxFramePieces = 2 + 2 * kMaxAdoptedSegments;

// Fills `iov` with what is left of the frame after `already_sent` bytes; returns the count.
int FrameRemainder(const FramePrefix& prefix,
                   const Message& message,
                   size_t already_sent,
                   iovec (&iov)[kMaxFramePieces]) {
  const std::vector<MessageSegment>& segments = message.segments();
  CHECK_LE(segments.size(), kMaxFramePieces - 2);
  std::span<const uint8_t> pieces[kMaxFramePieces];
  size_t piece_count = 0;
  pieces[piece_count++] = {reinterpret_cast<const uint8_t*>(&prefix), kFramePrefixBytes};
  pieces[piece_count++] = message.head_bytes();
  for (const MessageSegment& segment : segments)
    pieces[piece_count++] = segment.bytes();
  int iov_count = 0;
  size_t skip = already_sent;
  for (size_t i = 0; i < piece_count; ++i) {
    if (skip >= pieces[i].size()) {
      skip -= pieces[i].size();
      continue;
    }
    // sendmsg() only reads through the pointers.
    iov[iov_count++] = {const_cast<uint8_t*>(pieces[i].data()) + skip, pieces[i].size() - skip};
    skip = 0;
  }
  return iov_count;
}

// Sends what is left of `message`'s frame after `already_sent` bytes; the descriptors go with
// the first bytes. Returns the bytes sent, or -1 with errno.
ssize_t SendFramePart(int fd, Message& message, size_t already_sent) {
  // More segments than one sendmsg() here takes (a message made by hand): joined once, and then
  // sent as one piece.
  if (message.segments().size() > kMaxFramePieces - 2)
    message.mutable_bytes();
  FramePrefix prefix = MakePrefix(message);
  iovec iov[kMaxFramePieces];
  int iov_count = FrameRemainder(prefix, message, already_sent, iov);
  msghdr header{};
  header.msg_iov = iov;
  header.msg_iovlen = iov_count;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxHandlesPerMessage)];
  size_t handle_count = message.handles().size();
  if (already_sent == 0 && handle_count > 0) {
    header.msg_control = control;
    header.msg_controllen = CMSG_SPACE(sizeof(int) * handle_count);
    cmsghdr* cmsg = CMSG_FIRSTHDR(&header);
    cmsg->cmsg_level = SOL_SOCKET;
    cmsg->cmsg_type = SCM_RIGHTS;
    cmsg->cmsg_len = CMSG_LEN(sizeof(int) * handle_count);
    int* fds = reinterpret_cast<int*>(CMSG_DATA(cmsg));
    for (size_t i = 0; i < handle_count; ++i)
      fds[i] = message.handles()[i].get();
  }
  return HANDLE_EINTR(sendmsg(fd, &header, MSG_NOSIGNAL | MSG_DONTWAIT));
}

size_t FrameBytes(const Message& message) {
  return kFramePrefixBytes + message.num_bytes();
}

}  // namespace

std::shared_ptr<Channel> Channel::Create(
    MessagePipeHandle pipe,
    std::unique_ptr<Delegate> delegate,
    std::shared_ptr<base::SingleThreadTaskRunner> io_task_runner,
    std::shared_ptr<base::SingleThreadTaskRunner> flush_task_runner) {
  return std::shared_ptr<Channel>(new Channel(std::move(pipe), std::move(delegate),
                                              std::move(io_task_runner),
                                              std::move(flush_task_runner)));
}

Channel::Channel(MessagePipeHandle pipe,
                 std::unique_ptr<Delegate> delegate,
                 std::shared_ptr<base::SingleThreadTaskRunner> io_task_runner,
                 std::shared_ptr<base::SingleThreadTaskRunner> flush_task_runner)
    : io_task_runner_(std::move(io_task_runner)),
      flush_task_runner_(std::move(flush_task_runner)),
      socket_(pipe.TakePlatformHandle()),
      delegate_(std::move(delegate)) {}

Channel::~Channel() = default;

void Channel::Start() {
  io_task_runner_->PostTask(FROM_HERE, base::BindOnce(&Channel::StartOnIo, shared_from_this()));
}

void Channel::Write(Message message) {
  bool post_flush = false;
  {
    base::AutoLock hold(lock_);
    if (shut_down_)
      return;
    if (outgoing_.empty() && !io_write_pending_ && direct_write_fd_ >= 0) {
      // Nothing is ahead of this message: send what the socket takes now. An error is left for
      // the I/O thread to meet again and report.
      ssize_t sent = SendFramePart(direct_write_fd_, message, 0);
      if (sent == static_cast<ssize_t>(FrameBytes(message)))
        return;
      if (sent > 0)
        outgoing_front_bytes_sent_ = static_cast<size_t>(sent);
    }
    outgoing_.push_back(std::move(message));
    post_flush = !flush_posted_;
    flush_posted_ = true;
  }
  // On the I/O thread itself (a connector that reads on its own thread) the socket is kept fed
  // while the caller goes on writing: waiting for the posted flush would do the building and the
  // sending of large messages one after the other instead of side by side with the reader.
  if (io_task_runner_->BelongsToCurrentThread() && started_ && !failed_)
    SendQueuedQuietly();
  if (post_flush)
    io_task_runner_->PostTask(FROM_HERE, base::BindOnce(&Channel::FlushOnIo, shared_from_this()));
}

void Channel::SendQueuedQuietly() {
  {
    base::AutoLock hold(lock_);
    MoveOutgoingToWriteQueue();
  }
  while (!write_queue_.empty()) {
    Message& front = write_queue_.front();
    ssize_t sent = SendFramePart(socket_.get(), front, front_bytes_sent_);
    // Errors are met again, and reported, by the posted flush: the writer's caller must not see
    // its own error handlers run inside the write.
    if (sent < 0)
      return;
    front_bytes_sent_ += static_cast<size_t>(sent);
    if (front_bytes_sent_ == FrameBytes(front)) {
      write_queue_.pop_front();
      front_bytes_sent_ = 0;
    }
  }
  PublishWriteQueueState();
}

void Channel::MoveOutgoingToWriteQueue() {
  if (write_queue_.empty() && !outgoing_.empty())
    front_bytes_sent_ = std::exchange(outgoing_front_bytes_sent_, 0);
  while (!outgoing_.empty()) {
    write_queue_.push_back(std::move(outgoing_.front()));
    outgoing_.pop_front();
  }
  io_write_pending_ = !write_queue_.empty();
}

void Channel::SetReadingPaused(bool paused) {
  // Takes effect for the next read at once; the posted task updates what the pump watches.
  pause_requested_.store(paused, std::memory_order_release);
  io_task_runner_->PostTask(
      FROM_HERE, base::BindOnce(&Channel::SetReadingPausedOnIo, shared_from_this(), paused));
}

void Channel::ShutDown() {
  {
    base::AutoLock hold(lock_);
    if (shut_down_)
      return;
    shut_down_ = true;
  }
  if (io_task_runner_->BelongsToCurrentThread()) {
    // Also from inside a delegate call: the reading code checks IsReading() after each one.
    std::shared_ptr<Channel> self = shared_from_this();
    ShutDownOnIo();
    return;
  }
  if (!io_task_runner_->PostTask(FROM_HERE,
                                 base::BindOnce(&Channel::ShutDownOnIo, shared_from_this())))
    ShutDownWithoutIoThread();
}

void Channel::ShutDownWithoutIoThread() {
  // The I/O thread is gone and its pump has detached our controller, so nothing else touches
  // the I/O thread's state any more: finishing here is safe.
  controller_.Stop();
  delegate_.reset();
  reading_paused_ = true;
  TakeUnsentIntoWriteQueue();
  if (socket_.is_valid() && !failed_)
    SendQueuedQuietly();
  if (!write_queue_.empty() && socket_.is_valid() && flush_task_runner_) {
    lingering_self_ = shared_from_this();
    if (flush_task_runner_->PostTask(
            FROM_HERE, base::BindOnce(&Channel::LingerOnFlushThread, shared_from_this())))
      return;
    lingering_self_.reset();
  }
  if (!write_queue_.empty()) {
    LOG(ERROR) << "a channel shut down after its I/O thread stopped drops " << write_queue_.size()
               << " messages that the peer has not taken";
  }
  CloseSocket();
}

void Channel::TakeUnsentIntoWriteQueue() {
  base::AutoLock hold(lock_);
  direct_write_fd_ = -1;
  if (write_queue_.empty() && !outgoing_.empty())
    front_bytes_sent_ = std::exchange(outgoing_front_bytes_sent_, 0);
  while (!outgoing_.empty()) {
    write_queue_.push_back(std::move(outgoing_.front()));
    outgoing_.pop_front();
  }
}

MessagePipeHandle Channel::ShutDownAndPassPipe(bool* lost_data) {
  MessagePipeHandle pipe;
  *lost_data = false;
  {
    base::AutoLock hold(lock_);
    // An earlier ShutDown() owns the socket: it may still be sending what was written, on the
    // I/O thread or the flush thread, and closes it then. Taking it now would race that.
    if (std::exchange(shut_down_, true)) {
      LOG(WARNING) << "a pipe shut down already cannot be passed on";
      return pipe;
    }
  }
  if (io_task_runner_->BelongsToCurrentThread()) {
    PassPipeOnIo(&pipe, lost_data);
    return pipe;
  }
  base::WaitableEvent done;
  bool posted =
      io_task_runner_->PostTask(FROM_HERE, base::BindOnce(
                                               [](Channel* channel, MessagePipeHandle* pipe,
                                                  bool* lost_data, base::WaitableEvent* done) {
                                                 channel->PassPipeOnIo(pipe, lost_data);
                                                 done->Signal();
                                               },
                                               this, &pipe, lost_data, &done));
  if (posted)
    done.Wait();
  else
    PassPipeOnIo(&pipe, lost_data);
  return pipe;
}

bool Channel::WaitForSyncProgress() {
  DCHECK(io_task_runner_->BelongsToCurrentThread());
  std::shared_ptr<Channel> self = shared_from_this();
  // The call may come before the posted start has run.
  StartOnIo();
  if (IsShutDown())
    return false;
  FlushOnIo();
  if (!started_ || !IsReading() || reading_paused_ ||
      pause_requested_.load(std::memory_order_acquire))
    return false;
  if (HasBufferedFrame()) {
    // A nested call: the frames read with the one being dispatched go first.
    DispatchCompleteFrames();
    return started_ && IsReading();
  }
  pollfd watched{socket_.get(), POLLIN, 0};
  if (!write_queue_.empty())
    watched.events |= POLLOUT;
  if (HANDLE_EINTR(poll(&watched, 1, -1)) < 0) {
    Fail(Error::kReadFailed);
    return false;
  }
  if (watched.revents & POLLOUT) {
    if (!WriteQueued())
      return false;
    UpdateInterest();
  }
  if (watched.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))
    ReadAvailable();
  return started_ && IsReading();
}

bool Channel::TryWriteMessageNow(int fd, Message& message) {
  return SendFramePart(fd, message, 0) == static_cast<ssize_t>(FrameBytes(message));
}

void Channel::StartOnIo() {
  if (started_ || !socket_.is_valid() || !delegate_)
    return;
  started_ = true;
  reading_paused_ = pause_requested_.load(std::memory_order_acquire);
  MessagePumpEpoll* pump = MessagePumpEpoll::Current();
  CHECK(pump) << "channels run on the IPC I/O thread ";
  if (!SetNonBlocking(socket_.get()) ||
      !controller_.Watch(pump, socket_.get(), FdWatchController::kNone, this)) {
    Fail(Error::kReadFailed);
    return;
  }
  UpdateInterest();
  // Writes queued before the start go out now; later ones may go out on their own threads.
  FlushOnIo();
  if (!failed_)
    SetDirectWriteSocket(socket_.get());
}

void Channel::FlushOnIo() {
  {
    base::AutoLock hold(lock_);
    flush_posted_ = false;
    // ShutDownOnIo() or PassPipeOnIo() takes what is queued; after them another thread may own
    // the write queue.
    if (shut_down_)
      return;
    MoveOutgoingToWriteQueue();
  }
  if (!started_ || failed_)
    return;
  if (WriteQueued())
    UpdateInterest();
}

void Channel::PublishWriteQueueState() {
  base::AutoLock hold(lock_);
  io_write_pending_ = !write_queue_.empty();
}

void Channel::SetDirectWriteSocket(int fd) {
  base::AutoLock hold(lock_);
  direct_write_fd_ = fd;
}

bool Channel::IsShutDown() {
  base::AutoLock hold(lock_);
  return shut_down_;
}

void Channel::SetReadingPausedOnIo(bool paused) {
  if (paused != pause_requested_.load(std::memory_order_acquire))
    return;  // A later request is on its way.
  if (IsShutDown())
    return;  // Nothing is read any more; the controller may belong to the flush thread.
  reading_paused_ = paused;
  if (started_ && !failed_)
    UpdateInterest();
}

void Channel::ShutDownOnIo() {
  if (lingering_self_ || !socket_.is_valid())
    return;  // Already shut down (ShutDown() ran it at once, and a posted copy follows).
  DropDelegate();
  reading_paused_ = true;
  if (!started_) {
    // ShutDown() ran at once, ahead of the posted start: what was written still goes out.
    started_ = true;
    MessagePumpEpoll* pump = MessagePumpEpoll::Current();
    if (!pump || !SetNonBlocking(socket_.get()) ||
        !controller_.Watch(pump, socket_.get(), FdWatchController::kNone, this))
      failed_ = true;
  }
  // Take what was written before ShutDown() along.
  TakeUnsentIntoWriteQueue();
  if (started_ && !failed_ && WriteQueued() && !write_queue_.empty()) {
    lingering_self_ = shared_from_this();
    if (flush_task_runner_ && !flush_task_runner_->BelongsToCurrentThread()) {
      // This thread may stop before the peer takes the rest: the flush thread sends it.
      controller_.Stop();
      if (flush_task_runner_->PostTask(
              FROM_HERE, base::BindOnce(&Channel::LingerOnFlushThread, shared_from_this())))
        return;
      CloseSocket();
      std::shared_ptr<Channel> self = std::move(lingering_self_);
      return;
    }
    UpdateInterest();
    return;
  }
  CloseSocket();
}

void Channel::LingerOnFlushThread() {
  MessagePumpEpoll* pump = MessagePumpEpoll::Current();
  if (pump && socket_.is_valid() &&
      controller_.Watch(pump, socket_.get(), FdWatchController::kWrite, this))
    return;
  CloseSocket();
  std::shared_ptr<Channel> self = std::move(lingering_self_);
}

void Channel::PassPipeOnIo(MessagePipeHandle* pipe, bool* lost_data) {
  DropDelegate();
  TakeUnsentIntoWriteQueue();
  // What was written goes out ahead of whoever takes the pipe, also when the channel has not
  // started yet (a port that posts and is transferred at once, before its start task ran).
  if (!failed_ && socket_.is_valid() && SetNonBlocking(socket_.get()))
    WriteQueued();
  *lost_data = !write_queue_.empty() || read_size_ > read_offset_ || large_frame_filled_ > 0 ||
               !incoming_handles_.empty();
  controller_.Stop();
  write_queue_.clear();
  incoming_handles_.clear();
  read_offset_ = 0;
  read_size_ = 0;
  large_frame_.clear();
  large_frame_filled_ = 0;
  PublishWriteQueueState();
  *pipe = MessagePipeHandle(std::move(socket_));
}

void Channel::UpdateInterest() {
  uint32_t interest = FdWatchController::kNone;
  if (!reading_paused_ && delegate_)
    interest |= FdWatchController::kRead;
  if (!write_queue_.empty())
    interest |= FdWatchController::kWrite;
  controller_.SetInterest(interest);
}

bool Channel::WriteQueued() {
  while (!write_queue_.empty()) {
    Message& front = write_queue_.front();
    ssize_t sent = SendFramePart(socket_.get(), front, front_bytes_sent_);
    if (sent < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        return true;
      Fail(errno == EPIPE || errno == ECONNRESET ? Error::kPeerClosed : Error::kWriteFailed);
      return false;
    }
    front_bytes_sent_ += static_cast<size_t>(sent);
    if (front_bytes_sent_ == FrameBytes(front)) {
      // The kernel holds its own references to the descriptors now.
      write_queue_.pop_front();
      front_bytes_sent_ = 0;
    }
  }
  // Only now may writing threads send on their own again: everything queued is out.
  PublishWriteQueueState();
  return true;
}

void Channel::OnFdReadable(int fd) {
  // The delegate may drop the last other reference to this channel.
  std::shared_ptr<Channel> self = shared_from_this();
  ReadAvailable();
}

void Channel::OnFdWritable(int fd) {
  std::shared_ptr<Channel> self = shared_from_this();
  if (!WriteQueued())
    return;
  if (lingering_self_ && write_queue_.empty()) {
    CloseSocket();
    // May destroy this channel: nothing may touch members afterwards.
    std::shared_ptr<Channel> self = std::move(lingering_self_);
    return;
  }
  UpdateInterest();
}

void Channel::ReadAvailable() {
  for (int reads = 0; reads < kMaxReadsPerWakeUp; ++reads) {
    if (reading_paused_ || pause_requested_.load(std::memory_order_acquire) || !IsReading())
      return;
    if (!large_frame_.empty()) {
      if (!ReadIntoLargeFrame())
        return;
      continue;
    }
    // Frames a nested read left in the buffer go first.
    if (!DispatchCompleteFrames())
      return;
    if (read_size_ - read_offset_ >= kFramePrefixBytes) {
      FramePrefix prefix;
      std::memcpy(&prefix, read_buffer_.data() + read_offset_, sizeof(prefix));
      if (kFramePrefixBytes + size_t{prefix.message_bytes} > kMinReadBufferBytes) {
        if (!StartLargeFrame())
          return;
        continue;
      }
    }
    if (read_offset_ > 0) {
      std::memmove(read_buffer_.data(), read_buffer_.data() + read_offset_,
                   read_size_ - read_offset_);
      read_size_ -= read_offset_;
      read_offset_ = 0;
    }
    if (read_buffer_.size() < kMinReadBufferBytes)
      read_buffer_.resize(kMinReadBufferBytes);
    const size_t space = read_buffer_.size() - read_size_;
    ssize_t received = Receive(read_buffer_.data() + read_size_, space);
    if (received <= 0)
      return;
    read_size_ += static_cast<size_t>(received);
    if (!DispatchCompleteFrames())
      return;
    // A read that left room took all the socket had, and every frame in it is handed on: one
    // more would only be told to wait. Bytes that arrive later wake the pump again, since its
    // watch is level-triggered.
    if (static_cast<size_t>(received) < space && read_size_ == 0)
      return;
  }
}

ssize_t Channel::Receive(uint8_t* data, size_t size) {
  iovec iov{data, size};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptorsPerRead)];
  msghdr header{};
  header.msg_iov = &iov;
  header.msg_iovlen = 1;
  header.msg_control = control;
  header.msg_controllen = sizeof(control);
  ssize_t received = HANDLE_EINTR(recvmsg(socket_.get(), &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC));
  if (received < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK)
      return 0;
    Fail(errno == ECONNRESET ? Error::kPeerClosed : Error::kReadFailed);
    return -1;
  }
  for (cmsghdr* cmsg = CMSG_FIRSTHDR(&header); cmsg; cmsg = CMSG_NXTHDR(&header, cmsg)) {
    if (cmsg->cmsg_level != SOL_SOCKET || cmsg->cmsg_type != SCM_RIGHTS)
      continue;
    size_t count = (cmsg->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    const unsigned char* fds = CMSG_DATA(cmsg);
    for (size_t i = 0; i < count; ++i) {
      int fd;
      std::memcpy(&fd, fds + i * sizeof(int), sizeof(fd));
      incoming_handles_.emplace_back(fd);
    }
  }
  if (header.msg_flags & MSG_CTRUNC || incoming_handles_.size() > kMaxQueuedDescriptors) {
    Fail(Error::kBadFrame);
    return -1;
  }
  if (received == 0) {
    Fail(Error::kPeerClosed);
    return -1;
  }
  return received;
}

bool Channel::StartLargeFrame() {
  FramePrefix prefix;
  std::memcpy(&prefix, read_buffer_.data() + read_offset_, sizeof(prefix));
  if (prefix.message_bytes % kAlignment != 0 || prefix.message_bytes > kMaxMessageBytes ||
      prefix.handle_count > kMaxHandlesPerMessage) {
    Fail(Error::kBadFrame);
    return false;
  }
  // Everything in the buffer belongs to this frame: it is not complete yet.
  size_t already = read_size_ - read_offset_ - kFramePrefixBytes;
  // Not zero-filled: the socket's bytes overwrite all of it.
  large_frame_.resize(prefix.message_bytes);
  std::memcpy(large_frame_.data(), read_buffer_.data() + read_offset_ + kFramePrefixBytes, already);
  large_frame_filled_ = already;
  large_frame_handles_ = prefix.handle_count;
  read_offset_ = 0;
  read_size_ = 0;
  // The large buffer of an earlier frame is not kept.
  if (read_buffer_.size() > 4 * kMinReadBufferBytes) {
    read_buffer_.resize(kMinReadBufferBytes);
    read_buffer_.shrink_to_fit();
  }
  return true;
}

bool Channel::ReadIntoLargeFrame() {
  ssize_t received =
      Receive(large_frame_.data() + large_frame_filled_, large_frame_.size() - large_frame_filled_);
  if (received <= 0)
    return false;
  large_frame_filled_ += static_cast<size_t>(received);
  if (large_frame_filled_ < large_frame_.size())
    return true;
  if (incoming_handles_.size() < large_frame_handles_) {
    Fail(Error::kBadFrame);
    return false;
  }
  std::vector<PlatformHandle> handles;
  handles.reserve(large_frame_handles_);
  for (uint32_t i = 0; i < large_frame_handles_; ++i) {
    handles.push_back(std::move(incoming_handles_.front()));
    incoming_handles_.pop_front();
  }
  MessageBytes bytes = std::exchange(large_frame_, {});
  large_frame_filled_ = 0;
  DeliverMessage(Message(std::move(bytes), std::move(handles)));
  return IsReading();
}

bool Channel::DispatchCompleteFrames() {
  // Members only, re-read after every delivery: a delegate call may read further frames
  // (a nested loop, a synchronous call), or stop the channel.
  while (read_size_ - read_offset_ >= kFramePrefixBytes) {
    FramePrefix prefix;
    std::memcpy(&prefix, read_buffer_.data() + read_offset_, sizeof(prefix));
    if (prefix.message_bytes == 0 || prefix.message_bytes % kAlignment != 0 ||
        prefix.message_bytes > kMaxMessageBytes || prefix.handle_count > kMaxHandlesPerMessage) {
      Fail(Error::kBadFrame);
      return false;
    }
    size_t frame_bytes = kFramePrefixBytes + prefix.message_bytes;
    if (read_size_ - read_offset_ < frame_bytes)
      break;
    if (incoming_handles_.size() < prefix.handle_count) {
      Fail(Error::kBadFrame);
      return false;
    }
    std::vector<PlatformHandle> handles;
    handles.reserve(prefix.handle_count);
    for (uint32_t i = 0; i < prefix.handle_count; ++i) {
      handles.push_back(std::move(incoming_handles_.front()));
      incoming_handles_.pop_front();
    }
    MessageBytes bytes(prefix.message_bytes);
    std::memcpy(bytes.data(), read_buffer_.data() + read_offset_ + kFramePrefixBytes,
                prefix.message_bytes);
    read_offset_ += frame_bytes;
    DeliverMessage(Message(std::move(bytes), std::move(handles)));
    if (!IsReading())
      return false;
  }
  if (read_offset_ == read_size_) {
    read_offset_ = 0;
    read_size_ = 0;
    // A large buffer is not kept once everything in it has been handed on.
    if (read_buffer_.size() > 4 * kMinReadBufferBytes) {
      read_buffer_.resize(kMinReadBufferBytes);
      read_buffer_.shrink_to_fit();
    }
  }
  return true;
}

bool Channel::HasBufferedFrame() const {
  if (read_size_ - read_offset_ < kFramePrefixBytes)
    return false;
  FramePrefix prefix;
  std::memcpy(&prefix, read_buffer_.data() + read_offset_, sizeof(prefix));
  // A prefix too large for the buffer is either refused or starts a large frame: both are work.
  return read_size_ - read_offset_ >= kFramePrefixBytes + size_t{prefix.message_bytes} ||
         kFramePrefixBytes + size_t{prefix.message_bytes} > kMinReadBufferBytes;
}

void Channel::DispatchBufferedOnIo() {
  dispatch_posted_ = false;
  ReadAvailable();
}

void Channel::DeliverMessage(Message message) {
  // Frames read along with this one are in no socket the pump watches: a nested loop in the
  // delegate gets them from a task (or, without one, the loop further up does).
  if (!dispatch_posted_ && HasBufferedFrame()) {
    dispatch_posted_ = true;
    io_task_runner_->PostTask(FROM_HERE,
                              base::BindOnce(&Channel::DispatchBufferedOnIo, shared_from_this()));
  }
  ++delegate_calls_;
  delegate_->OnChannelMessage(std::move(message));
  EndDelegateCall();
}

void Channel::DeliverError(Error error) {
  ++delegate_calls_;
  delegate_->OnChannelError(error);
  EndDelegateCall();
}

void Channel::EndDelegateCall() {
  if (--delegate_calls_ == 0)
    dropped_delegate_.reset();
}

void Channel::DropDelegate() {
  if (delegate_calls_ > 0) {
    // Its method is still running further up the stack.
    if (delegate_)
      dropped_delegate_ = std::move(delegate_);
    return;
  }
  delegate_.reset();
}

void Channel::Fail(Error error) {
  if (failed_)
    return;
  failed_ = true;
  SetDirectWriteSocket(-1);
  controller_.Stop();
  write_queue_.clear();
  if (lingering_self_) {
    CloseSocket();
    std::shared_ptr<Channel> self = std::move(lingering_self_);
    return;
  }
  if (delegate_)
    DeliverError(error);
}

void Channel::CloseSocket() {
  // No writing thread may be using the descriptor when it closes (its number could be reused).
  SetDirectWriteSocket(-1);
  controller_.Stop();
  socket_.Reset();
  write_queue_.clear();
  incoming_handles_.clear();
  read_buffer_.clear();
  read_offset_ = 0;
  read_size_ = 0;
  large_frame_.clear();
  large_frame_filled_ = 0;
}

}  // namespace ipc
