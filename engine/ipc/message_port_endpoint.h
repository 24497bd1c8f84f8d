// MessagePortEndpoint: what a script's message port holds of its channel, whichever script
// object it backs (the main process's port object, a page's MessagePort): the port's descriptor,
// the connector over its pipe while it is entangled, and the started and closed states that
// decide when the port's script object must be kept alive.
//
//   MessagePortEndpoint endpoint(this);          // this: a MessagePortEndpoint::Client
//   endpoint.Entangle(std::move(descriptor));    // messages wait in the pipe
//   endpoint.Start();                            // ...and are delivered from now on, in order
//   endpoint.Send(std::move(message));
//   MessagePortDescriptor moved = endpoint.Disentangle();   // hands the pipe on (a transfer)
//   endpoint.Close();                            // the peer's end then closes too
//
// States: a port is entangled while it holds a live pipe. It delivers nothing until started. A
// disentangled (transferred) port ignores Start() and Send(). A closed port stays closed; the
// peer's end closing, or a message the client refuses, closes it as Close() does. The client is
// told once, OnPortClosed(). The port is pinned (its script object must stay alive) exactly
// while it is started, not closed and entangled; the client hears every change of that.
//
// Ownership: the holder owns the endpoint; the client outlives it. Destroying an entangled
// endpoint closes its pipe and tells the client nothing.
//
// Threading: one sequence, the one the endpoint is entangled on; the connector sends and
// dispatches there.
#ifndef ENGINE_IPC_MESSAGE_PORT_ENDPOINT_H_
#define ENGINE_IPC_MESSAGE_PORT_ENDPOINT_H_

#include <memory>

#include "engine/base/weak_ptr.h"
#include "engine/ipc/connector.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/message_receiver.h"

namespace ipc {

class MessagePortEndpoint final : private MessageReceiver {
 public:
  // Called on the endpoint's sequence; the endpoint may be destroyed from inside a call only in
  // OnPortClosed().
  class Client {
   public:
    // A message of the pipe, once started. False refuses it: the port then closes.
    virtual bool OnPortMessage(Message* message) = 0;
    // The port closed (Close(), the peer's end going, a refused message). Called once.
    virtual void OnPortClosed() = 0;
    // Whether the port must keep its script object alive changed to `pinned`.
    virtual void OnPortPinChanged(bool pinned) = 0;

   protected:
    ~Client() = default;
  };

  explicit MessagePortEndpoint(Client* client);
  MessagePortEndpoint(const MessagePortEndpoint&) = delete;
  MessagePortEndpoint& operator=(const MessagePortEndpoint&) = delete;
  ~MessagePortEndpoint() override;

  // Takes `descriptor` and its pipe over (a descriptor held before is closed). Nothing is
  // delivered until Start().
  void Entangle(MessagePortDescriptor descriptor);
  // Gives the pipe back inside the descriptor: the port is detached from then on. Messages that
  // arrived but were not delivered stay in the pipe for the port's next holder.
  MessagePortDescriptor Disentangle();

  bool IsEntangled() const;
  bool started() const { return started_; }
  bool closed() const { return closed_; }
  bool pinned() const { return pinned_; }

  // Starts delivery; nothing when closed, detached or started already.
  void Start();
  // Holds delivery again (messages wait in the pipe) until the next Start(); the port is no longer
  // pinned meanwhile. Nothing for a port that is not started.
  void Pause();
  // Closes the pipe (the peer sees its end close), marks the port closed and tells the client.
  // Nothing when closed already.
  void Close();
  // Sends `message` over the pipe; false (nothing sent) when the port is closed or detached.
  bool Send(Message message);

 private:
  // MessageReceiver: a message of the pipe.
  bool Accept(Message* message) override;

  void UpdatePin();

  Client* const client_;
  MessagePortDescriptor descriptor_;
  std::unique_ptr<Connector> connector_;
  bool started_ = false;
  bool closed_ = false;
  bool pinned_ = false;
  base::WeakPtrFactory<MessagePortEndpoint> weak_factory_{this};
};

}  // namespace ipc

#endif  // ENGINE_IPC_MESSAGE_PORT_ENDPOINT_H_
