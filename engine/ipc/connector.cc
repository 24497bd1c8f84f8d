/*
 * Carries messages between one pipe's Channel and a receiver on the connector's own sequence.
 * Outgoing messages go straight to the channel; incoming ones reach a sink, which offers them
 * first to a waiting synchronous call and then to OnIncomingMessage(), where they are dispatched
 * at once or queued for DrainQueue(). The waiting calls are kept in a SyncState that connector and
 * sink share under its lock, since the two may run on different threads. A channel error waits
 * behind messages already queued. Once error_ is set or channel_ is gone, nothing more is sent or
 * dispatched.
 */
#include "engine/ipc/connector.h"

#include <map>
#include <set>
#include <utility>

#include "engine/base/lock.h"
#include "engine/base/logging.h"
#include "engine/base/waitable_event.h"
#include "engine/ipc/control_messages.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/ipc/record_reader.h"

namespace ipc {

// Shared between the connector's sequence and the I/O thread: the synchronous calls waiting
// for their answers, which the I/O thread hands over directly since their thread is blocked.
struct Connector::SyncState {
  // Lives on the stack of SendSyncAndWait(); `waiters` only borrows it, so it must be erased under
  // `lock` before that call returns.
  struct Waiter {
    uint32_t interface_id = 0;
    base::WaitableEvent done;
    Message response;
    // Tells an answer from a wake-up by a disconnect or a closed interface, which signal `done`
    // too.
    bool answered = false;
  };

  base::Lock lock;
  std::map<uint64_t, Waiter*> waiters;
  bool disconnected = false;
  // Associated interfaces whose peer end closed: their calls can no longer be answered. Seen
  // here on the I/O thread, since the waiting thread, blocked, cannot learn of it.
  std::set<uint32_t> closed_interfaces;

  // On the I/O thread. True when `message` was the answer a waiter wanted.
  bool HandOver(Message& message) {
    // `message` is moved from only when this answers true; on false the sink still passes it on.
    if (!(message.is_response() && message.is_sync() && message.has_request_id()))
      return false;
    base::AutoLock hold(lock);
    auto it = waiters.find(message.request_id());
    // A second answer to the same request must not overwrite the first, which its caller may not
    // have collected yet.
    if (it == waiters.end() || it->second->interface_id != message.interface_id() ||
        it->second->answered)
      return false;
    it->second->response = std::move(message);
    it->second->answered = true;
    // Signalled under the lock: SendSyncAndWait() needs the lock before it returns, so the event
    // on its stack outlives this call.
    it->second->done.Signal();
    return true;
  }

  void Disconnect() {
    base::AutoLock hold(lock);
    disconnected = true;
    for (auto& [id, waiter] : waiters)
      waiter->done.Signal();
  }

  // On the I/O thread: wakes the calls waiting on an associated interface whose peer closed.
  // The message still goes on to the connector's sequence, which marks the end closed.
  void NoteIfEndpointClosed(Message& message) {
    if (message.interface_id() != kControlInterfaceId ||
        message.name() != internal::kEndpointClosedMessageId)
      return;
    uint32_t interface_id = RecordReader::ForPayload(&message).GetUint32(8);
    base::AutoLock hold(lock);
    // Recorded before the wake-up and kept, so that later calls on this interface fail at once. If
    // interface 3 closes, waiters on 3 wake without an answer and those on 5 go on waiting.
    closed_interfaces.insert(interface_id);
    for (auto& [id, waiter] : waiters) {
      if (waiter->interface_id == interface_id)
        waiter->done.Signal();
    }
  }

  // Under `lock`: a call on `interface_id` can still be answered.
  bool CanWait(uint32_t interface_id) const {
    return !disconnected && !closed_interfaces.contains(interface_id);
  }
};

// Hands what the channel reads to the connector's sequence.
class Connector::IoSink : public Channel::Delegate {
 public:
  IoSink(std::shared_ptr<base::SequencedTaskRunner> task_runner,
         base::WeakPtr<Connector> connector,
         std::shared_ptr<SyncState> sync_state)
      : task_runner_(std::move(task_runner)),
        connector_(std::move(connector)),
        sync_state_(std::move(sync_state)) {}

  void OnChannelMessage(Message message) override {
    // Comes first, because a connector thread blocked in a synchronous call would not run a posted
    // task until its wait ends.
    if (sync_state_->HandOver(message))
      return;
    sync_state_->NoteIfEndpointClosed(message);
    task_runner_->PostTask(
        FROM_HERE, base::BindOnce(&Connector::OnIncomingMessage, connector_, std::move(message)));
  }

  void OnChannelError(Channel::Error error) override {
    sync_state_->Disconnect();
    task_runner_->PostTask(FROM_HERE,
                           base::BindOnce(&Connector::OnChannelError, connector_, error));
  }

 private:
  const std::shared_ptr<base::SequencedTaskRunner> task_runner_;
  const base::WeakPtr<Connector> connector_;
  const std::shared_ptr<SyncState> sync_state_;
};

// Hands what the channel reads, on the connector's own thread, straight to the connector.
class Connector::DirectSink : public Channel::Delegate {
 public:
  DirectSink(base::WeakPtr<Connector> connector, std::shared_ptr<SyncState> sync_state)
      : connector_(std::move(connector)), sync_state_(std::move(sync_state)) {}

  void OnChannelMessage(Message message) override {
    if (sync_state_->HandOver(message))
      return;
    sync_state_->NoteIfEndpointClosed(message);
    if (connector_)
      connector_->OnIncomingMessage(std::move(message));
  }

  void OnChannelError(Channel::Error error) override {
    sync_state_->Disconnect();
    if (connector_)
      connector_->OnChannelError(error);
  }

 private:
  const base::WeakPtr<Connector> connector_;
  const std::shared_ptr<SyncState> sync_state_;
};

namespace {

// The current thread's runner when it is `task_runner` and its pump can watch descriptors: the
// connector's pipe can then be read on it.
std::shared_ptr<base::SingleThreadTaskRunner> OwnThreadIfItCanRead(
    const std::shared_ptr<base::SequencedTaskRunner>& task_runner) {
  if (!MessagePumpEpoll::Current() || !base::SingleThreadTaskRunner::HasCurrentDefault())
    return nullptr;
  const std::shared_ptr<base::SingleThreadTaskRunner>& current =
      base::SingleThreadTaskRunner::GetCurrentDefault();
  // A connector may be made for a sequence other than the current one; reading here would then
  // dispatch on the wrong thread.
  if (static_cast<base::SequencedTaskRunner*>(current.get()) != task_runner.get())
    return nullptr;
  return current;
}

}  // namespace

Connector::Connector(MessagePipeHandle pipe, std::shared_ptr<base::SequencedTaskRunner> task_runner)
    : task_runner_(task_runner ? std::move(task_runner)
                               : base::SequencedTaskRunner::GetCurrentDefault()),
      sync_state_(std::make_shared<SyncState>()) {
  // The connector starts out failed: sends are refused, but no error handler is run.
  if (!pipe.is_valid()) {
    error_ = true;
    sync_state_->disconnected = true;
    return;
  }
  std::shared_ptr<base::SingleThreadTaskRunner> io_task_runner = GetIoTaskRunner();
  if (std::shared_ptr<base::SingleThreadTaskRunner> own = OwnThreadIfItCanRead(task_runner_)) {
    reads_on_own_thread_ = true;
    channel_ = Channel::Create(
        std::move(pipe), std::make_unique<DirectSink>(weak_factory_.GetWeakPtr(), sync_state_),
        std::move(own), std::move(io_task_runner));
  } else {
    channel_ = Channel::Create(
        std::move(pipe),
        std::make_unique<IoSink>(task_runner_, weak_factory_.GetWeakPtr(), sync_state_),
        std::move(io_task_runner));
  }
  // Comes after channel_ is set, since OnIncomingMessage() drops what arrives while it is null.
  channel_->Start();
}

Connector::~Connector() {
  CloseMessagePipe();
}

// Setting either kind of handler clears the other, so NotifyError() has at most one to run.
void Connector::set_connection_error_handler(base::OnceClosure handler) {
  error_handler_ = std::move(handler);
  error_with_reason_handler_.Reset();
}

void Connector::set_connection_error_with_reason_handler(ErrorWithReasonHandler handler) {
  error_with_reason_handler_ = std::move(handler);
  error_handler_.Reset();
}

// True means handed to the channel, not delivered. A message that is too large ends the whole
// pipe, so later ones fail too.
bool Connector::Accept(Message* message) {
  if (!channel_ || error_)
    return false;
  if (message->too_large()) {
    EndForTooLargeMessage();
    return false;
  }
  channel_->Write(std::move(*message));
  return true;
}

bool Connector::SendSyncAndWait(Message* request, Message* response) {
  // Unless the connector reads for itself, the I/O thread delivers the answer, so blocking that
  // thread could wait forever.
  CHECK(!GetIoTaskRunner()->BelongsToCurrentThread()) << "the I/O thread cannot block ";
  CHECK(request->is_sync() && request->has_request_id());
  // While paused nothing is read, so no answer could come.
  if (!channel_ || error_ || paused_)
    return false;
  if (request->too_large()) {
    EndForTooLargeMessage();
    return false;
  }
  SyncState::Waiter waiter;
  waiter.interface_id = request->interface_id();
  uint64_t request_id = request->request_id();
  {
    // Checked and registered under one hold of the lock: a disconnect comes either before, and is
    // seen here, or after, and wakes this waiter.
    base::AutoLock hold(sync_state_->lock);
    if (!sync_state_->CanWait(waiter.interface_id))
      return false;
    sync_state_->waiters[request_id] = &waiter;
  }
  // Must follow the registration: the answer can arrive on the I/O thread before Write() returns.
  channel_->Write(std::move(*request));
  if (reads_on_own_thread_)
    WaitOnOwnThread(request_id, waiter.interface_id);
  else
    waiter.done.Wait();
  base::AutoLock hold(sync_state_->lock);
  sync_state_->waiters.erase(request_id);
  if (!waiter.answered)
    return false;
  *response = std::move(waiter.response);
  return true;
}

void Connector::WaitOnOwnThread(uint64_t request_id, uint32_t interface_id) {
  // Nobody else reads this pipe: read it here until the answer (or the end) comes. What else
  // arrives meanwhile is queued, not dispatched (OnIncomingMessage()); no user code runs, so the
  // connector outlives the wait.
  sync_waiting_ = true;
  std::shared_ptr<Channel> channel = channel_;
  for (;;) {
    {
      // Released before WaitForSyncProgress(), which may call the sink on this thread, and the
      // sink takes the same lock.
      base::AutoLock hold(sync_state_->lock);
      if (sync_state_->waiters.at(request_id)->answered || !sync_state_->CanWait(interface_id))
        break;
    }
    if (!channel->WaitForSyncProgress())
      break;
  }
  sync_waiting_ = false;
}

void Connector::PostDrain() {
  if (drain_posted_)
    return;
  drain_posted_ = true;
  task_runner_->PostTask(FROM_HERE,
                         base::BindOnce(&Connector::DrainQueue, weak_factory_.GetWeakPtr()));
}

void Connector::PauseIncomingMethodCallProcessing() {
  if (paused_)
    return;
  // Messages the I/O thread has already posted can still arrive after this; OnIncomingMessage()
  // queues them.
  paused_ = true;
  if (channel_)
    channel_->SetReadingPaused(true);
}

void Connector::ResumeIncomingMethodCallProcessing() {
  if (!paused_)
    return;
  paused_ = false;
  if (channel_)
    channel_->SetReadingPaused(false);
  // Reading again does not move what is already queued here. The drain is posted, so the receiver
  // is not called from inside this method.
  if ((!queue_.empty() || error_pending_) && !drain_posted_) {
    drain_posted_ = true;
    task_runner_->PostTask(FROM_HERE,
                           base::BindOnce(&Connector::DrainQueue, weak_factory_.GetWeakPtr()));
  }
}

// May be called repeatedly. What was written earlier is still flushed by the channel; received
// messages still in the queue are dropped.
void Connector::CloseMessagePipe() {
  if (channel_) {
    channel_->ShutDown();
    channel_.reset();
  }
  sync_state_->Disconnect();
  queue_.clear();
}

void Connector::CloseWithReason(uint32_t custom_reason, const std::string& description) {
  // Written before closing, since the channel drops writes after its shut-down but flushes earlier
  // ones.
  if (channel_ && !error_)
    channel_->Write(internal::BuildPipeClosedMessage({custom_reason, description}));
  CloseMessagePipe();
}

void Connector::EndForTooLargeMessage() {
  LOG(ERROR) << "a message too large for the transport ends its pipe";
  RaiseError();
}

// The first call alone counts. The handler is posted, so it cannot destroy the connector under a
// caller such as Accept() or Dispatch().
void Connector::RaiseError() {
  if (error_)
    return;
  CloseMessagePipe();
  error_ = true;
  task_runner_->PostTask(FROM_HERE,
                         base::BindOnce(&Connector::NotifyError, weak_factory_.GetWeakPtr()));
}

MessagePipeHandle Connector::PassMessagePipe() {
  if (!channel_)
    return MessagePipeHandle();
  bool lost_data = false;
  MessagePipeHandle pipe = channel_->ShutDownAndPassPipe(&lost_data);
  channel_.reset();
  // The channel reports the bytes it dropped; messages in queue_ were framed already and are known
  // only here.
  if (lost_data || !queue_.empty())
    LOG(WARNING) << "messages already read off a pipe were dropped when it was passed on";
  queue_.clear();
  sync_state_->Disconnect();
  return pipe;
}

void Connector::OnIncomingMessage(Message message) {
  if (!channel_ || error_)
    return;
  // A message that finds others waiting goes behind them even when nothing is paused: with A and B
  // queued, C must not overtake.
  if (paused_ || !queue_.empty() || sync_waiting_) {
    queue_.push_back(std::move(message));
    // The end of a synchronous wait does not dispatch the queue, so a drain is posted now; while
    // paused, resuming posts it instead.
    if (sync_waiting_ && !paused_)
      PostDrain();
    return;
  }
  Dispatch(&message);
}

void Connector::OnChannelError(Channel::Error error) {
  if (!channel_ || error_)
    return;
  if (paused_ || !queue_.empty() || sync_waiting_) {
    error_pending_ = true;
    if (sync_waiting_ && !paused_)
      PostDrain();
    return;
  }
  CloseMessagePipe();
  error_ = true;
  NotifyError();
}

void Connector::DrainQueue() {
  // Cleared first, so that a new drain can be posted while the receiver runs below.
  drain_posted_ = false;
  // Checked again each round, because the receiver may pause or close the connector.
  while (!paused_ && !queue_.empty() && channel_) {
    Message message = std::move(queue_.front());
    queue_.pop_front();
    if (!Dispatch(&message))
      return;
  }
  // The pending error is raised once the queue has run empty; testing error_ keeps a failure
  // raised in the loop from being reported twice.
  if (!paused_ && queue_.empty() && error_pending_ && !error_) {
    error_pending_ = false;
    CloseMessagePipe();
    error_ = true;
    NotifyError();
  }
}

// False only when the receiver destroyed the connector, after which no member may be touched. A
// refused or malformed message still answers true, after RaiseError().
bool Connector::Dispatch(Message* message) {
  if (message->interface_id() == kControlInterfaceId &&
      message->name() == internal::kPipeClosedMessageId) {
    DisconnectReason reason;
    if (!internal::ReadPipeClosedMessage(message, &reason)) {
      RaiseError();
      return true;
    }
    // Kept for NotifyError(), which hands it to the handler when the pipe ends.
    peer_reason_ = std::move(reason);
    return true;
  }
  if (!incoming_receiver_)
    return true;
  // Taken before the call, because the receiver may destroy the connector and `this` could not be
  // tested afterwards.
  base::WeakPtr<Connector> alive = weak_factory_.GetWeakPtr();
  bool accepted = incoming_receiver_->Accept(message);
  if (!alive)
    return false;
  if (!accepted)
    RaiseError();
  return true;
}

// Running a handler uses it up, so it runs at most once. Callers do this last, since the handler
// may destroy the connector.
void Connector::NotifyError() {
  if (error_with_reason_handler_) {
    std::move(error_with_reason_handler_).Run(peer_reason_);
    return;
  }
  if (error_handler_)
    std::move(error_handler_).Run();
}

}  // namespace ipc
