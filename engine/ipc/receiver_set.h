// ReceiverSet: many receivers of one interface, each bound to its own implementation (or the
// same one), with an id per receiver. A receiver whose remote goes away leaves the set by
// itself; the set's disconnect handler then runs with current_receiver() naming it.
//
//   ipc::ReceiverSet<EchoService> receivers;
//   receivers.Add(&impl, std::move(pending_receiver));
//
// AssociatedReceiverSet does the same for associated receivers.
//
// Threading: one sequence.
#ifndef ENGINE_IPC_RECEIVER_SET_H_
#define ENGINE_IPC_RECEIVER_SET_H_

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/ipc/receiver.h"

namespace ipc {

using ReceiverId = uint64_t;

template <typename Interface, typename ReceiverType, typename PendingType>
class ReceiverSetBase {
 public:
  ReceiverSetBase() = default;
  ReceiverSetBase(const ReceiverSetBase&) = delete;
  ReceiverSetBase& operator=(const ReceiverSetBase&) = delete;

  ReceiverId Add(Interface* impl, PendingType pending) {
    ReceiverId id = next_id_++;
    auto receiver = std::make_unique<ReceiverType>(impl);
    receiver->set_before_dispatch(
        base::BindRepeating(&ReceiverSetBase::SetCurrent, weak_factory_.GetWeakPtr(), id));
    receiver->Bind(std::move(pending));
    receiver->set_disconnect_handler(
        base::BindOnce(&ReceiverSetBase::OnDisconnect, weak_factory_.GetWeakPtr(), id));
    receivers_[id] = std::move(receiver);
    return id;
  }

  bool Remove(ReceiverId id) { return receivers_.erase(id) > 0; }
  void Clear() { receivers_.clear(); }
  size_t size() const { return receivers_.size(); }
  bool empty() const { return receivers_.empty(); }

  // The receiver whose call (or disconnection) is being handled.
  ReceiverId current_receiver() const { return current_; }
  void set_disconnect_handler(base::RepeatingClosure handler) {
    disconnect_handler_ = std::move(handler);
  }

 private:
  void SetCurrent(ReceiverId id) { current_ = id; }
  void OnDisconnect(ReceiverId id) {
    receivers_.erase(id);
    current_ = id;
    if (disconnect_handler_)
      disconnect_handler_.Run();
  }

  std::map<ReceiverId, std::unique_ptr<ReceiverType>> receivers_;
  base::RepeatingClosure disconnect_handler_;
  ReceiverId next_id_ = 1;
  ReceiverId current_ = 0;
  base::WeakPtrFactory<ReceiverSetBase> weak_factory_{this};
};

template <typename Interface>
using ReceiverSet = ReceiverSetBase<Interface, Receiver<Interface>, PendingReceiver<Interface>>;
template <typename Interface>
using AssociatedReceiverSet =
    ReceiverSetBase<Interface, AssociatedReceiver<Interface>, PendingAssociatedReceiver<Interface>>;

}  // namespace ipc

#endif  // ENGINE_IPC_RECEIVER_SET_H_
