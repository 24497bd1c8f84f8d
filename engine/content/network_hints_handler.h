// NetworkHintsHandler: a document's hints that it will soon fetch from hosts (name lookups to
// start early, connections to open ahead), sent by its renderer and served in the main process
// per render process. TODO: the hint methods, with the network service's host resolver and its
// preconnects; until then the handler keeps the connection and refuses every message.
//
// Threading: UI thread.
#ifndef ENGINE_CONTENT_NETWORK_HINTS_HANDLER_H_
#define ENGINE_CONTENT_NETWORK_HINTS_HANDLER_H_

#include "engine/ipc/methodless_interface.h"
#include "engine/ipc/pending_endpoints.h"

namespace content {

class FrameHost;

class NetworkHintsHandler : public ipc::MethodlessInterface<NetworkHintsHandler> {
 public:
  static constexpr char Name_[] = "brindlex.engine.NetworkHintsHandler";
};

// ConnectionHintsReceiverBind: a handler for the render process of `frame`, living as long as
// the connection; a null frame lets the receiver go.
void ConnectionHintsReceiverBind(FrameHost* frame,
                                 ipc::PendingReceiver<NetworkHintsHandler> receiver);

}  // namespace content

#endif  // ENGINE_CONTENT_NETWORK_HINTS_HANDLER_H_
