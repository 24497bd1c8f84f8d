// Channel: the transport under a Connector. Reads and writes one pipe's socket on the I/O
// thread, frames messages, and carries their descriptors with SCM_RIGHTS.
//
// Wire format of one frame: u32 message byte count, u32 descriptor count, then the message's
// bytes; the descriptors are attached to the frame's first bytes, so that they have arrived by
// the time the frame is complete. A frame whose counts exceed kMaxMessageBytes or
// kMaxHandlesPerMessage, whose byte count is not a positive multiple of 8, or that arrives
// without its descriptors is refused and ends the channel with kBadFrame.
//
// Writing: a message written while nothing waits to be sent goes into the socket at once, on the
// writing thread (under the channel's lock, without blocking); what the socket cannot take, and
// everything written while earlier messages wait, goes out from the I/O thread in order. That
// spares a call and its answer a thread hop each way.
//
// Writing sends a message's own bytes and its segments (message_segment.h) with one sendmsg() per
// frame, so adopted buffers are not copied on the way out.
//
// Reading: a frame larger than the read buffer is read straight into its message's own bytes,
// which are not zero-filled first.
//
// The channel's "I/O thread" is whichever thread runs `io_task_runner` with a MessagePumpEpoll:
// the process's IPC thread, or the thread a connector is bound on when that thread's pump can
// watch descriptors (the connector then reads and dispatches without a thread hop). Since the
// delegate may then run arbitrary code, the channel is reentrant: a delegate that runs a nested
// loop, blocks in a synchronous call (WaitForSyncProgress()), shuts the channel down or takes
// its pipe back gets the next frames in order, or none.
//
// Threading: Start(), Write(), SetReadingPaused() and ShutDown() may be called from any thread;
// the delegate is called, and destroyed, on the I/O thread; WaitForSyncProgress() is called on
// it.
#ifndef ENGINE_IPC_CHANNEL_H_
#define ENGINE_IPC_CHANNEL_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include <sys/types.h>

#include "engine/base/lock.h"
#include "engine/base/task_runner.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_pipe.h"
#include "engine/ipc/message_pump_epoll.h"

namespace ipc {

class Channel : public std::enable_shared_from_this<Channel>, private FdWatcher {
 public:
  enum class Error {
    kPeerClosed,   // the other end closed, or its process ended
    kReadFailed,   // the system refused a read
    kWriteFailed,  // the system refused a write
    kBadFrame,     // the peer sent something that is not a frame
  };

  // Called on the I/O thread.
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void OnChannelMessage(Message message) = 0;
    // Called once; nothing is read after it.
    virtual void OnChannelError(Error error) = 0;
  };

  // The channel does nothing until Start().
  // `flush_task_runner` (optional, another epoll-pumped thread that outlives this one, in practice
  // the process's IPC thread) takes over what is still unsent at ShutDown(), so that it is not
  // lost when `io_task_runner`'s thread stops first.
  static std::shared_ptr<Channel> Create(
      MessagePipeHandle pipe,
      std::unique_ptr<Delegate> delegate,
      std::shared_ptr<base::SingleThreadTaskRunner> io_task_runner,
      std::shared_ptr<base::SingleThreadTaskRunner> flush_task_runner = nullptr);
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel() override;

  void Start();
  // Queues `message` (with its handles) for writing; dropped once shut down.
  void Write(Message message);
  // While paused nothing is read: messages wait in the socket.
  void SetReadingPaused(bool paused);
  // Stops reading and destroys the delegate; what was written before is still flushed, then the
  // socket closes. On the I/O thread this takes effect at once. When the I/O thread is gone (its
  // runner refuses tasks), what the socket takes now is sent at once and the rest from the flush
  // thread; without one the rest is dropped and logged.
  void ShutDown();
  // Stops the channel and hands its socket back, blocking until the I/O thread has let go of it.
  // `*lost_data` tells whether bytes read but not yet framed, or written but not yet sent, were
  // dropped: a socket can take nothing back. After ShutDown() the socket is that shut-down's to
  // flush and close: answers an empty handle.
  MessagePipeHandle ShutDownAndPassPipe(bool* lost_data);

  // On the I/O thread, for a synchronous call that blocks it: waits until the socket can be read
  // or written, then reads (calling the delegate) or writes. False once the channel stopped,
  // failed or is paused, that is when waiting longer could not bring anything.
  bool WaitForSyncProgress();

  // Writes one message at once, without an I/O thread; false unless the whole frame went out.
  static bool TryWriteMessageNow(int fd, Message& message);

 private:
  Channel(MessagePipeHandle pipe,
          std::unique_ptr<Delegate> delegate,
          std::shared_ptr<base::SingleThreadTaskRunner> io_task_runner,
          std::shared_ptr<base::SingleThreadTaskRunner> flush_task_runner);

  // On the I/O thread:
  void StartOnIo();
  void FlushOnIo();
  // Sends what the socket takes now, leaving errors to FlushOnIo().
  void SendQueuedQuietly();
  // Under lock_.
  void MoveOutgoingToWriteQueue();
  void SetReadingPausedOnIo(bool paused);
  void ShutDownOnIo();
  // ShutDown() when the I/O thread's runner refused it.
  void ShutDownWithoutIoThread();
  // Moves what writing threads queued behind the write queue, and stops them writing directly.
  void TakeUnsentIntoWriteQueue();
  // On the flush thread: sends what ShutDownOnIo() left, then closes.
  void LingerOnFlushThread();
  bool IsShutDown();
  // The channel still reads and dispatches.
  bool IsReading() const { return delegate_ && !failed_ && socket_.is_valid(); }
  // Calls into the delegate; a delegate dropped meanwhile is destroyed once no call into it is
  // on the stack.
  void DeliverMessage(Message message);
  // Complete frames (or a large frame's start) wait in read_buffer_.
  bool HasBufferedFrame() const;
  void DispatchBufferedOnIo();
  void DeliverError(Error error);
  void DropDelegate();
  void EndDelegateCall();
  void PassPipeOnIo(MessagePipeHandle* pipe, bool* lost_data);
  void UpdateInterest();
  // False when the channel failed (the delegate was told).
  bool WriteQueued();
  // Tells writing threads whether the I/O thread still has bytes to send.
  void PublishWriteQueueState();
  // The socket as writing threads may use it; -1 stops them.
  void SetDirectWriteSocket(int fd);
  void ReadAvailable();
  // A frame too large for the read buffer: its message's bytes are read into directly. False
  // when the channel failed.
  bool StartLargeFrame();
  bool ReadIntoLargeFrame();
  // Reads into `data` with the descriptors that come along: the byte count, 0 when nothing is
  // there now, -1 when the channel failed.
  ssize_t Receive(uint8_t* data, size_t size);
  bool DispatchCompleteFrames();
  void Fail(Error error);
  void CloseSocket();

  // FdWatcher:
  void OnFdReadable(int fd) override;
  void OnFdWritable(int fd) override;

  const std::shared_ptr<base::SingleThreadTaskRunner> io_task_runner_;
  const std::shared_ptr<base::SingleThreadTaskRunner> flush_task_runner_;

  // Shared with writing threads.
  base::Lock lock_;
  std::deque<Message> outgoing_;
  // Bytes of outgoing_.front()'s frame that a writing thread already sent (the rest follows from
  // the I/O thread).
  size_t outgoing_front_bytes_sent_ = 0;
  // The I/O thread has queued bytes not yet sent: writing threads must queue behind them.
  bool io_write_pending_ = false;
  // The socket while the channel runs (-1 before it starts and once it fails or closes).
  int direct_write_fd_ = -1;
  bool flush_posted_ = false;
  bool shut_down_ = false;
  // Set by SetReadingPaused() on the caller's thread, so that no read starts after it returns.
  std::atomic<bool> pause_requested_{false};

  // I/O thread only.
  PlatformHandle socket_;
  std::unique_ptr<Delegate> delegate_;
  // Calls into the delegate on the stack, and a delegate dropped during one of them.
  int delegate_calls_ = 0;
  bool dispatch_posted_ = false;
  std::unique_ptr<Delegate> dropped_delegate_;
  FdWatchController controller_;
  bool started_ = false;
  bool failed_ = false;
  bool reading_paused_ = false;
  // Flushing what was written before ShutDown(); keeps the channel alive until done.
  std::shared_ptr<Channel> lingering_self_;
  std::deque<Message> write_queue_;
  // Bytes of the front message's frame already sent, its 8-byte prefix included.
  size_t front_bytes_sent_ = 0;
  // Bytes [read_offset_, read_size_) of read_buffer_ are read but not yet handed on.
  MessageBytes read_buffer_;
  size_t read_offset_ = 0;
  size_t read_size_ = 0;
  // The large frame being read: its message's bytes, how many have arrived, its descriptors.
  MessageBytes large_frame_;
  size_t large_frame_filled_ = 0;
  uint32_t large_frame_handles_ = 0;
  std::deque<PlatformHandle> incoming_handles_;
};

}  // namespace ipc

#endif  // ENGINE_IPC_CHANNEL_H_
