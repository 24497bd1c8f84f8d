#include "engine/content/network_hints_handler.h"

#include <memory>
#include <utility>

#include "engine/content/frame_host.h"
#include "engine/ipc/self_owned_receiver.h"

namespace content {
namespace {

// The hints of one render process: they are the process's, whichever of its frames sent them.
class ProcessNetworkHints : public NetworkHintsHandler {
 public:
  explicit ProcessNetworkHints(int process_id) : process_id_(process_id) {}
  int process_id() const { return process_id_; }

 private:
  const int process_id_;
};

}  // namespace

void ConnectionHintsReceiverBind(FrameHost* frame,
                                 ipc::PendingReceiver<NetworkHintsHandler> receiver) {
  if (!frame)
    return;
  ipc::MakeSelfOwnedReceiver<NetworkHintsHandler>(
      std::make_unique<ProcessNetworkHints>(frame->GetGlobalId().process_id), std::move(receiver));
}

}  // namespace content
