/*
 * Gives each render frame a test object that serves EchoService to the main process and puts
 * script functions on the global of every context the frame announces. Each function carries the
 * object in its data slot, so a static callback finds its frame from the call alone. Echo requests
 * leave through remotes that the object owns, and their answers come back later through Answer(),
 * which calls a hook on the main world's global. The other functions work at once, on state the
 * observer methods have recorded or on the frame's style sheets.
 */
#include "engine/renderer/testing/echo_frame_client.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/weak_ptr.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/echo_service.h"
#include "engine/renderer/render_frame.h"
#include "engine/renderer/render_frame_observer.h"
#include "engine/renderer/render_thread.h"

namespace content {
namespace {

// The length is passed along, so text with a NUL inside arrives whole. ToLocalChecked() ends the
// process when V8 cannot make the string.
v8::Local<v8::String> V8String(v8::Isolate* isolate, const std::string& text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .ToLocalChecked();
}

// Has no owner: RenderFrameCreated() makes it with new and OnDestruct() deletes it, so it must
// live on the heap and nothing else may delete it.
class EchoFrame : public RenderFrameObserver, public ipc::test::EchoService {
 public:
  explicit EchoFrame(RenderFrame* frame) : RenderFrameObserver(frame) {
    frame->GetAssociatedInterfaceRegistry()->Add<ipc::test::EchoService>(base::BindRepeating(
        [](EchoFrame* self, ipc::PendingAssociatedReceiver<ipc::test::EchoService> pending) {
          // Every request gets a receiver of its own, so a second client does not take the place
          // of the first. Receivers stay in the list until the frame object goes.
          self->receivers_.push_back(
              std::make_unique<ipc::AssociatedReceiver<ipc::test::EchoService>>(self));
          self->receivers_.back()->Bind(std::move(pending));
        },
        this));
  }

  // RenderFrameObserver:
  void OnDestruct() override { delete this; }
  void DidCreateScriptContext(v8::Local<v8::Context> context, int world_id) override {
    // Logged before anything else, so a world made further down in this same call gets its entry
    // after this one.
    context_log_.push_back("created " + std::to_string(world_id));
    v8::Isolate* isolate = context->GetIsolate();
    // V8 does not own what an External points to; it only hands the pointer back to the callbacks.
    v8::Local<v8::External> self = v8::External::New(isolate, this);
    context->Global()
        ->Set(context, V8String(isolate, "hostEcho"),
              v8::Function::New(context, &EchoFrame::HostEcho, self).ToLocalChecked())
        .Check();
    // A new script function needs just a row here: the loop below installs each one with the same
    // data, which Self() relies on.
    const struct {
      const char* name;
      v8::FunctionCallback callback;
    } kFunctions[] = {{"processEcho", &EchoFrame::ProcessEcho},
                      {"contextLog", &EchoFrame::ContextLog},
                      {"draggableRegions", &EchoFrame::Regions},
                      {"insertSheet", &EchoFrame::InsertSheet},
                      {"removeSheet", &EchoFrame::RemoveSheet}};
    for (const auto& function : kFunctions) {
      context->Global()
          ->Set(context, V8String(isolate, function.name),
                v8::Function::New(context, function.callback, self).ToLocalChecked())
          .Check();
    }
    RenderFrame* frame = render_frame();
    // Only the main world passes this test, so announcing the preload world's own context cannot
    // start another one. The host functions are already on the main world's global when the
    // preload script runs.
    if (world_id == kMainWorldId && frame->url().find(kPreloadWorldMarker) != std::string::npos) {
      frame->SetIsolatedWorldInfo(kPreloadWorldId, {"", "Echo preload world", ""});
      frame->ExecuteScriptInIsolatedWorld(kPreloadWorldId, kPreloadWorldScript, "preload.js");
    }
  }
  void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) override {
    context_log_.push_back("released " + std::to_string(world_id));
  }
  void DraggableRegionsChanged(const std::vector<DraggableRegionInfo>& regions) override {
    // The frame reports its whole set each time, so the text is built anew and an empty report
    // leaves it empty. A draggable 100x30 region at 0,0 and a fixed 20x10 one at 5,5 give
    // "drag@0,0,100x30 no-drag@5,5,20x10".
    regions_.clear();
    for (const DraggableRegionInfo& region : regions) {
      regions_ +=
          (regions_.empty() ? "" : " ") + std::string(region.draggable ? "drag" : "no-drag") + "@" +
          std::to_string(region.bounds.x()) + "," + std::to_string(region.bounds.y()) + "," +
          std::to_string(region.bounds.width()) + "x" + std::to_string(region.bounds.height());
    }
  }

  // EchoService:
  void Log(int32_t value) override {}
  // The prefix lets a test tell an answer given here from one given by the main process.
  void Echo(const std::string& text, TextCallback callback) override {
    std::move(callback).Run("renderer:" + text);
  }
  void EchoSync(const std::string& text, TextCallback callback) override {
    std::move(callback).Run("renderer:" + text);
  }
  void ReadFile(ipc::PlatformHandle file, TextCallback callback) override {}
  void Noop(base::OnceClosure callback) override { std::move(callback).Run(); }
  void NoopSync(base::OnceClosure callback) override { std::move(callback).Run(); }
  void Blob(std::span<const uint8_t> bytes) override {}

 private:
  static void HostEcho(const v8::FunctionCallbackInfo<v8::Value>& info) {
    auto* self = static_cast<EchoFrame*>(info.Data().As<v8::External>()->Value());
    if (!self->render_frame())
      return;
    // The interface is asked for on the first call and kept, so later calls go over the same
    // remote.
    if (!self->host_)
      self->render_frame()->GetRemoteAssociatedInterfaces()->GetInterface(&self->host_);
    v8::String::Utf8Value text(info.GetIsolate(), info[0]);
    // Utf8Value holds null when the value cannot be turned into a string; that is sent as empty
    // text.
    self->host_->Echo(*text ? *text : "", base::BindOnce(&EchoFrame::Answered, self));
  }
  // processEcho(route, text, name = EchoService's): asks the render process host for `name`,
  // as an associated interface ("associated") or on a pipe of its own ("receiver"), and calls
  // Echo(text) on it; onProcessEcho gets the answer, or "closed" when the main process let the
  // request go.
  static void ProcessEcho(const v8::FunctionCallbackInfo<v8::Value>& info) {
    EchoFrame* self = Self(info);
    if (!self->render_frame())
      return;
    v8::Isolate* isolate = info.GetIsolate();
    v8::String::Utf8Value route(isolate, info[0]);
    v8::String::Utf8Value text(isolate, info[1]);
    std::string name = ipc::test::EchoService::Name_;
    if (info.Length() > 2 && info[2]->IsString())
      name = *v8::String::Utf8Value(isolate, info[2]);
    // The answer and the disconnect handler are bound separately and share this flag through their
    // copies of the pointer. Whichever runs first reports to the page; when the remote closes
    // after a good answer, no "closed" follows.
    auto answered = std::make_shared<bool>(false);
    // Bound to a weak pointer: the answer is dropped when the frame went first.
    auto answer = [](EchoFrame* self, std::shared_ptr<bool> answered, const std::string& text) {
      if (*answered)
        return;
      *answered = true;
      self->Answer("onProcessEcho", text);
    };
    ipc::test::EchoService* echo = nullptr;
    // Any route other than "associated", a missing one included, takes the separate pipe.
    if (std::string(*route ? *route : "") == "associated") {
      auto remote = std::make_unique<ipc::AssociatedRemote<ipc::test::EchoService>>();
      RenderThread::Get()->GetRemoteProcessAssociatedInterfaces()->GetInterface(
          name, remote->BindNewEndpointAndPassReceiver().PassHandle());
      remote->set_disconnect_handler(base::BindOnce(answer, self->weak_factory_.GetWeakPtr(),
                                                    answered, std::string("closed")));
      echo = remote->get();
      // The remote must outlive this call or the answer would have nowhere to arrive. Moving the
      // unique_ptr leaves the remote itself in place, so `echo` still points to a live object
      // afterwards.
      self->process_remotes_.push_back(std::move(remote));
    } else {
      auto remote = std::make_unique<ipc::Remote<ipc::test::EchoService>>();
      RenderThread::Get()->BindHostReceiver(
          ipc::GenericPendingReceiver(name, remote->BindNewPipeAndPassReceiver().PassPipe()));
      remote->set_disconnect_handler(base::BindOnce(answer, self->weak_factory_.GetWeakPtr(),
                                                    answered, std::string("closed")));
      echo = remote->get();
      self->host_receiver_remotes_.push_back(std::move(remote));
    }
    // Sent last, once the disconnect handler is set, so a request the main process drops is
    // reported as "closed".
    echo->Echo(*text ? *text : "",
               base::BindOnce(answer, self->weak_factory_.GetWeakPtr(), answered));
  }
  static void ContextLog(const v8::FunctionCallbackInfo<v8::Value>& info) {
    auto* self = static_cast<EchoFrame*>(info.Data().As<v8::External>()->Value());
    // Nothing clears the log, so it covers the frame object's whole life, contexts already
    // released included.
    std::string log;
    for (const std::string& line : self->context_log_)
      log += (log.empty() ? "" : ",") + line;
    info.GetReturnValue().Set(V8String(info.GetIsolate(), log));
  }
  static EchoFrame* Self(const v8::FunctionCallbackInfo<v8::Value>& info) {
    return static_cast<EchoFrame*>(info.Data().As<v8::External>()->Value());
  }
  static void Regions(const v8::FunctionCallbackInfo<v8::Value>& info) {
    info.GetReturnValue().Set(V8String(info.GetIsolate(), Self(info)->regions_));
  }
  // insertSheet(css, "user" or "author") → key; removeSheet(key).
  static void InsertSheet(const v8::FunctionCallbackInfo<v8::Value>& info) {
    RenderFrame* frame = Self(info)->render_frame();
    if (!frame)
      return;
    v8::String::Utf8Value css(info.GetIsolate(), info[0]);
    v8::String::Utf8Value origin(info.GetIsolate(), info[1]);
    // Every origin but the exact text "user" counts as author. The key returned to script is what
    // removeSheet() takes to find the sheet again.
    const std::string key =
        frame->InsertStyleSheet(*css ? *css : "", std::string(*origin ? *origin : "") == "user"
                                                      ? RenderFrame::StyleOrigin::kUser
                                                      : RenderFrame::StyleOrigin::kAuthor);
    info.GetReturnValue().Set(V8String(info.GetIsolate(), key));
  }
  static void RemoveSheet(const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (RenderFrame* frame = Self(info)->render_frame()) {
      v8::String::Utf8Value key(info.GetIsolate(), info[0]);
      frame->RemoveInsertedStyleSheet(*key ? *key : "");
    }
  }
  void Answered(const std::string& answer) { Answer("onHostEcho", answer); }
  // Calls the main world's `hook` with `answer`, when the page has set one.
  void Answer(const char* hook, const std::string& answer) {
    RenderFrame* frame = render_frame();
    if (!frame)
      return;
    v8::Isolate* isolate = RenderThread::Get()->isolate();
    // Answers arrive from the message loop with no script on the stack, so this method has to open
    // its own handle scope and enter the context before it touches any value.
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = frame->GetMainWorldContext();
    if (context.IsEmpty())
      return;
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Value> callback;
    // The hook is looked up at answer time, so a page may set it after asking. Something other
    // than a function is passed over.
    if (context->Global()->Get(context, V8String(isolate, hook)).ToLocal(&callback) &&
        callback->IsFunction()) {
      v8::Local<v8::Value> argument = V8String(isolate, answer);
      // Keeps an exception thrown by the hook from leaving this call.
      v8::TryCatch try_catch(isolate);
      v8::Local<v8::Value> ignored;
      if (!callback.As<v8::Function>()
               ->Call(context, context->Global(), 1, &argument)
               .ToLocal(&ignored))
        return;
    }
    frame->AfterScript();
  }

  std::vector<std::unique_ptr<ipc::AssociatedReceiver<ipc::test::EchoService>>> receivers_;
  ipc::AssociatedRemote<ipc::test::EchoService> host_;
  std::vector<std::unique_ptr<ipc::AssociatedRemote<ipc::test::EchoService>>> process_remotes_;
  std::vector<std::unique_ptr<ipc::Remote<ipc::test::EchoService>>> host_receiver_remotes_;
  std::vector<std::string> context_log_;
  std::string regions_;
  // Declared last and so destroyed first: the weak pointers in the answer callbacks are already
  // invalid when the remotes above are destroyed.
  base::WeakPtrFactory<EchoFrame> weak_factory_{this};
};

}  // namespace

// The pointer is dropped on purpose, as the object ends itself along with its frame.
void EchoFrameClient::RenderFrameCreated(RenderFrame* render_frame) {
  new EchoFrame(render_frame);
}

}  // namespace content
