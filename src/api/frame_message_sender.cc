#include "src/api/frame_message_sender.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/supports_user_data.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_contents_observer.h"
#include "engine/ipc/remote.h"
#include "engine/v8/converter.h"
#include "src/api/message_port_object.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/structured_clone.h"
#include "src/bindings/transferable_message.h"

namespace brindlex {

namespace {

const char kFrameSendersKey = 0;

// The connections of one page's frame hosts; page user data, so that it goes with the page.
class FrameSenders : public base::SupportsUserData::Data, public content::PageContentsObserver {
 public:
  explicit FrameSenders(content::PageContents* page) : content::PageContentsObserver(page) {}

  static FrameSenders* For(content::PageContents* page) {
    auto* senders = static_cast<FrameSenders*>(page->GetUserData(&kFrameSendersKey));
    if (!senders) {
      auto owned = std::make_unique<FrameSenders>(page);
      senders = owned.get();
      page->SetUserData(&kFrameSendersKey, std::move(owned));
    }
    return senders;
  }

  MainToRendererIpc* Get(content::FrameHost* frame) {
    std::unique_ptr<ipc::AssociatedRemote<MainToRendererIpc>>& remote =
        remotes_[frame->GetGlobalId()];
    if (!remote) {
      remote = std::make_unique<ipc::AssociatedRemote<MainToRendererIpc>>();
      frame->GetRemoteAssociatedInterfaces()->GetInterface(remote.get());
    }
    return remote->get();
  }

  // content::PageContentsObserver:
  void RenderFrameDeleted(content::FrameHost* frame) override {
    remotes_.erase(frame->GetGlobalId());
  }
  // What still waits for the replaced document is not the new one's: it goes with the old
  // connection. (A host that never had a live renderer frame is not reported as deleted.)
  void RenderFrameHostChanged(content::FrameHost* old_host, content::FrameHost* new_host) override {
    if (old_host)
      remotes_.erase(old_host->GetGlobalId());
  }

 private:
  std::map<content::GlobalFrameId, std::unique_ptr<ipc::AssociatedRemote<MainToRendererIpc>>>
      remotes_;
};

// One snapshot request's promise, until the renderer answers. Dropped unanswered (the renderer
// went) it rejects, so the script does not wait forever.
class PendingSnapshot {
 public:
  PendingSnapshot(v8::Isolate* isolate, v8::Local<v8::Context> context)
      : isolate_(isolate), context_(isolate, context) {
    resolver_.Reset(isolate, v8::Promise::Resolver::New(context).ToLocalChecked());
  }
  PendingSnapshot(const PendingSnapshot&) = delete;
  PendingSnapshot& operator=(const PendingSnapshot&) = delete;
  ~PendingSnapshot() {
    if (!resolver_.IsEmpty())
      Settle(false, kHeapSnapshotNotAnsweredError);
  }

  v8::Local<v8::Promise> GetPromise() const { return resolver_.Get(isolate_)->GetPromise(); }

  void OnAnswer(bool success) { Settle(success, kHeapSnapshotFailedError); }
  void Settle(bool success, std::string_view error) {
    if (resolver_.IsEmpty() || isolate_->IsDead() || isolate_->IsExecutionTerminating())
      return;
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = context_.Get(isolate_);
    v8::Context::Scope context_scope(context);
    ScopedMicrotaskCheckpoint checkpoint(isolate_, context->GetMicrotaskQueue(),
                                         /*skip_main_checkpoint=*/true);
    v8::Local<v8::Promise::Resolver> resolver = resolver_.Get(isolate_);
    resolver_.Reset();
    if (success) {
      resolver->Resolve(context, v8::Undefined(isolate_)).Check();
    } else {
      resolver->Reject(context, v8::Exception::Error(v8_helpers::StringToV8(isolate_, error)))
          .Check();
    }
  }

 private:
  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  v8::Global<v8::Promise::Resolver> resolver_;
};

}  // namespace

MainToRendererIpc* GetFrameMessageSender(content::FrameHost* frame) {
  // A frame whose renderer frame is not live yet gets the messages once it is: the engine holds
  // the interface request until then.
  if (!frame || !frame->GetPageContents())
    return nullptr;
  return FrameSenders::For(frame->GetPageContents())->Get(frame);
}

bool FrameSendMessage(v8::Isolate* isolate,
                      content::FrameHost* frame,
                      bool internal,
                      const std::string& channel,
                      v8::Local<v8::Value> value) {
  MainToRendererIpc* sender = GetFrameMessageSender(frame);
  if (!sender) {
    ScriptErrorThrower(isolate).ThrowError(kFrameGoneSendError);
    return false;
  }
  StructuredCloneMessage message;
  if (!SerializeScriptValue(isolate, value, &message))
    return false;
  sender->DeliverMessage(internal, channel, std::move(message));
  return true;
}

bool FramePostMessage(v8::Isolate* isolate,
                      content::FrameHost* frame,
                      const std::string& channel,
                      v8::Local<v8::Value> message,
                      v8::Local<v8::Value> transfer) {
  TransferableMessage transferable;
  if (!SerializeScriptValue(isolate, message, &transferable.message))
    return false;
  std::vector<MessagePortObject*> ports;
  if (!transfer.IsEmpty() && !transfer->IsUndefined() &&
      !MessagePortListFromValue(isolate, transfer, /*self=*/nullptr, &ports)) {
    return false;
  }
  // The frame first: ports detached for a frame that is gone would be lost with the message.
  MainToRendererIpc* sender = GetFrameMessageSender(frame);
  if (!sender) {
    ScriptErrorThrower(isolate).ThrowError(kFrameGoneSendError);
    return false;
  }
  bool threw = false;
  std::vector<ipc::MessagePortDescriptor> descriptors =
      CheckTransferList(isolate, std::move(ports), &threw);
  if (threw)
    return false;
  transferable.SetPorts(std::move(descriptors));
  sender->DeliverPortMessage(channel, std::move(transferable));
  return true;
}

v8::Local<v8::Promise> FrameTakeHeapSnapshot(v8::Isolate* isolate,
                                             content::FrameHost* frame,
                                             const base::FilePath& path) {
  return FrameTakeHeapSnapshotIntoFile(
      isolate, frame, base::File(path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE));
}

v8::Local<v8::Promise> FrameTakeHeapSnapshotIntoFile(v8::Isolate* isolate,
                                                     content::FrameHost* frame,
                                                     base::File file) {
  auto pending = std::make_unique<PendingSnapshot>(isolate, isolate->GetCurrentContext());
  v8::Local<v8::Promise> promise = pending->GetPromise();
  MainToRendererIpc* sender = GetFrameMessageSender(frame);
  if (!sender || !file.IsValid()) {
    // An invalid file would make the renderer refuse the message and close the frame's channel.
    pending->OnAnswer(false);
    return promise;
  }
  sender->TakeHeapSnapshot(std::move(file),
                           base::BindOnce(&PendingSnapshot::OnAnswer, std::move(pending)));
  return promise;
}

}  // namespace brindlex
