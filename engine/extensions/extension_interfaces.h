// The extension layer's interfaces that frames and render processes speak to the main process.
//
// - ExtensionFrameHost: a frame's own requests of the layer (its API calls, the messages of its
//   content scripts), on the frame's channel; one ExtensionFrameHostHandler per connection.
// - ExtensionApiHost: the extension API of a page that belongs to an enabled extension; only such
//   pages get its binder (ExtensionFrameBindersPopulate).
// - ExtensionEventRouter, ExtensionRendererHost, ExtensionServiceWorkerHost: what a render process
//   as a whole tells the layer (the events it listens to, its extension pages and workers), on
//   the process's channel, each served for the process's id.
//
// TODO: the methods of all five, with the layer's function dispatcher and event router; until
// then each handler keeps its connection and refuses every message.
//
// Threading: UI thread.
#ifndef ENGINE_EXTENSIONS_EXTENSION_INTERFACES_H_
#define ENGINE_EXTENSIONS_EXTENSION_INTERFACES_H_

#include <string>

#include "engine/ipc/binder_registry.h"
#include "engine/ipc/methodless_interface.h"
#include "engine/ipc/pending_endpoints.h"

namespace content {
class FrameHost;
}

namespace extensions {

class ExtensionFrameHost : public ipc::MethodlessInterface<ExtensionFrameHost> {
 public:
  static constexpr char Name_[] = "brindlex.extensions.ExtensionFrameHost";
};

class ExtensionApiHost : public ipc::MethodlessInterface<ExtensionApiHost> {
 public:
  static constexpr char Name_[] = "brindlex.extensions.ExtensionApiHost";
};

class ExtensionEventRouter : public ipc::MethodlessInterface<ExtensionEventRouter> {
 public:
  static constexpr char Name_[] = "brindlex.extensions.ExtensionEventRouter";
};

class ExtensionRendererHost : public ipc::MethodlessInterface<ExtensionRendererHost> {
 public:
  static constexpr char Name_[] = "brindlex.extensions.ExtensionRendererHost";
};

class ExtensionServiceWorkerHost : public ipc::MethodlessInterface<ExtensionServiceWorkerHost> {
 public:
  static constexpr char Name_[] = "brindlex.extensions.ExtensionServiceWorkerHost";
};

// A new handler for `frame`, living as long as the connection; a null frame lets the receiver go.
void ExtensionFrameHostHandlerBind(content::FrameHost* frame,
                                   ipc::PendingAssociatedReceiver<ExtensionFrameHost> receiver);

// Adds the binders that a frame showing a page of the enabled extension `extension_id` gets
// beside every frame's. The caller checks that the extension is enabled.
void ExtensionFrameBindersPopulate(content::FrameHost* frame,
                                   const std::string& extension_id,
                                   ipc::BinderRegistry& map);

// The process's handlers, for render process `process_id`.
void ExtensionEventRouterBind(int process_id,
                              ipc::PendingAssociatedReceiver<ExtensionEventRouter> receiver);
void ExtensionRendererHostBind(int process_id,
                               ipc::PendingAssociatedReceiver<ExtensionRendererHost> receiver);
void ExtensionServiceWorkerHostBind(
    int process_id,
    ipc::PendingAssociatedReceiver<ExtensionServiceWorkerHost> receiver);

}  // namespace extensions

#endif  // ENGINE_EXTENSIONS_EXTENSION_INTERFACES_H_
