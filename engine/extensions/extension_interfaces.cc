/*
 * Connects the extension interfaces to handler objects that know which frame, extension or process
 * they serve. Each handler is handed to a self-owned receiver, so no caller here keeps or deletes
 * it. Four of the functions bind a receiver at once, while ExtensionFrameBindersPopulate() only
 * registers a callback that binds when a request comes in. Handlers hold ids and copied strings,
 * not pointers to the host objects.
 */
#include "engine/extensions/extension_interfaces.h"

#include <memory>
#include <utility>

#include "engine/base/callback.h"
#include "engine/content/frame_host.h"
#include "engine/ipc/self_owned_receiver.h"

namespace extensions {
namespace {

class ExtensionFrameHostHandler : public ExtensionFrameHost {
 public:
  explicit ExtensionFrameHostHandler(content::GlobalFrameId frame_id) : frame_id_(frame_id) {}
  content::GlobalFrameId frame_id() const { return frame_id_; }

 private:
  // By id, not pointer: the connection may outlive the frame host.
  const content::GlobalFrameId frame_id_;
};

// Keeps its own copy of the extension id, so it does not depend on the string its creator passed
// in.
class ExtensionApiHandler : public ExtensionApiHost {
 public:
  ExtensionApiHandler(content::GlobalFrameId frame_id, std::string extension_id)
      : frame_id_(frame_id), extension_id_(std::move(extension_id)) {}
  const std::string& extension_id() const { return extension_id_; }
  content::GlobalFrameId frame_id() const { return frame_id_; }

 private:
  const content::GlobalFrameId frame_id_;
  const std::string extension_id_;
};

// A handler of one of the process's interfaces, for the process's id.
template <typename Interface>
class ProcessHandler : public Interface {
 public:
  // One template serves the three process interfaces, since their handlers differ only in the
  // interface they derive from.
  explicit ProcessHandler(int process_id) : process_id_(process_id) {}
  int process_id() const { return process_id_; }

 private:
  const int process_id_;
};

// Interface is deduced from the receiver's type, so the callers below need not name it, and a
// receiver cannot be paired with a handler of another interface.
template <typename Interface>
void BindForProcess(int process_id, ipc::PendingAssociatedReceiver<Interface> receiver) {
  ipc::MakeSelfOwnedAssociatedReceiver<Interface>(
      std::make_unique<ProcessHandler<Interface>>(process_id), std::move(receiver));
}

}  // namespace

void ExtensionFrameHostHandlerBind(content::FrameHost* frame,
                                   ipc::PendingAssociatedReceiver<ExtensionFrameHost> receiver) {
  // Without a frame there is no id to give the handler, so the function returns and leaves the
  // receiver unbound.
  if (!frame)
    return;
  ipc::MakeSelfOwnedAssociatedReceiver<ExtensionFrameHost>(
      std::make_unique<ExtensionFrameHostHandler>(frame->GetGlobalId()), std::move(receiver));
}

void ExtensionFrameBindersPopulate(content::FrameHost* frame,
                                   const std::string& extension_id,
                                   ipc::BinderRegistry& map) {
  // The callback can run many times, and each run makes a new handler for the receiver it is
  // given. The frame's id is read now, while the map is filled, so the callback does not touch the
  // frame later; this also means that frame must not be null here.
  map.Add<ExtensionApiHost>(base::BindRepeating(
      [](content::GlobalFrameId frame_id, const std::string& extension_id,
         ipc::PendingReceiver<ExtensionApiHost> receiver) {
        ipc::MakeSelfOwnedReceiver<ExtensionApiHost>(
            std::make_unique<ExtensionApiHandler>(frame_id, extension_id), std::move(receiver));
      },
      frame->GetGlobalId(), extension_id));
}

void ExtensionEventRouterBind(int process_id,
                              ipc::PendingAssociatedReceiver<ExtensionEventRouter> receiver) {
  BindForProcess(process_id, std::move(receiver));
}

void ExtensionRendererHostBind(int process_id,
                               ipc::PendingAssociatedReceiver<ExtensionRendererHost> receiver) {
  BindForProcess(process_id, std::move(receiver));
}

void ExtensionServiceWorkerHostBind(
    int process_id,
    ipc::PendingAssociatedReceiver<ExtensionServiceWorkerHost> receiver) {
  BindForProcess(process_id, std::move(receiver));
}

}  // namespace extensions
