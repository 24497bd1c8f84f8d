// Feeds arbitrary bytes to a page as the main process's MainToRendererIpc messages would reach
// it: validation, the stub, then the renderer's delivery, which deserialises the value in the
// page's context and calls the page's message hook with it. Besides crashes and reads outside the
// message it holds one promise: a message that validation and the stub accept reaches the hook.
//
// The first byte's bits 3-4 give the number of handles the message claims to carry (as for the
// interface stubs' fuzz target); the rest is the message. Seeds: fuzz/renderer_message_hook/.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/file.h"
#include "engine/base/logging.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"
#include "engine/v8/per_isolate_data.h"
#include "src/ipc/main_to_renderer_ipc.h"
#include "src/renderer/renderer_message_hook.h"

#include <node.h>
#include <uv.h>
#include <v8.h>

namespace brindlex {
namespace {

// One isolate and context for the process, with a hook that reads what it is given.
class PageContext {
 public:
  PageContext() {
    // The role queries answer as in a renderer.
    const char* argv[] = {"renderer_message_hook_fuzzer", "--type=renderer"};
    base::CommandLine::Init(2, argv);
    std::unique_ptr<node::InitializationResult> result = node::InitializeOncePerProcess(
        {"renderer_message_hook_fuzzer"},
        {node::ProcessInitializationFlags::kNoInitializeV8,
         node::ProcessInitializationFlags::kNoInitializeNodeV8Platform,
         node::ProcessInitializationFlags::kDisableNodeOptionsEnv,
         node::ProcessInitializationFlags::kNoStdioInitialization,
         node::ProcessInitializationFlags::kNoDefaultSignalHandling,
         node::ProcessInitializationFlags::kNoPrintHelpOrVersionOutput});
    CHECK(!result->early_return());
    platform_ = node::MultiIsolatePlatform::Create(1);
    v8::V8::InitializePlatform(platform_.get());
    v8::V8::Initialize();
    CHECK_EQ(uv_loop_init(&loop_), 0);
    allocator_ = node::ArrayBufferAllocator::Create();
    isolate_ = node::NewIsolate(allocator_.get(), &loop_, platform_.get());
    CHECK(isolate_);
    isolate_->Enter();
    isolate_->SetMicrotasksPolicy(v8::MicrotasksPolicy::kScoped);
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Context> context = v8::Context::New(isolate_);
    context_.Reset(isolate_, context);
    v8::Context::Scope context_scope(context);
    const char kHook[] = R"((() => ({
      onMessage(internal, channel, ports, args) {
        this.count = (this.count || 0) + 1;
        this.last = [typeof internal, channel.length, ports.length, typeof args];
      }
    }))())";
    v8::Local<v8::Value> hook =
        v8::Script::Compile(context, v8::String::NewFromUtf8Literal(isolate_, kHook))
            .ToLocalChecked()
            ->Run(context)
            .ToLocalChecked();
    SetMessageHook(context, hook.As<v8::Object>());
    // Transferred channels become page ports, which bind to this thread's pipes.
    per_isolate_data_ =
        std::make_unique<v8_helpers::PerIsolateData>(isolate_, executor_.task_runner());
  }

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }

 private:
  ipc::ScopedIpcSupport ipc_support_;
  base::SingleThreadTaskExecutor executor_;
  std::unique_ptr<v8_helpers::PerIsolateData> per_isolate_data_;
  std::unique_ptr<node::MultiIsolatePlatform> platform_;
  std::unique_ptr<node::ArrayBufferAllocator> allocator_;
  uv_loop_t loop_;
  v8::Isolate* isolate_ = nullptr;
  v8::Global<v8::Context> context_;
};

// Delivers as the renderer's message receiver does, into the one page context.
class PageDelivery : public MainToRendererIpc {
 public:
  explicit PageDelivery(PageContext* page) : page_(page) {}

  bool delivered() const { return delivered_; }

  void DeliverMessage(bool internal,
                      const std::string& channel,
                      StructuredCloneMessage arguments) override {
    delivered_ = DeliverMessageToContext(page_->context(), internal, channel, arguments);
  }
  void DeliverPortMessage(const std::string& channel, TransferableMessage message) override {
    delivered_ = DeliverPortMessageToContext(page_->context(), channel, std::move(message));
  }
  void TakeHeapSnapshot(base::File file, TakeHeapSnapshotCallback callback) override {
    delivered_ = true;
  }

 private:
  PageContext* const page_;
  bool delivered_ = false;
};

ipc::Message MakeMessage(const std::vector<uint8_t>& bytes, size_t handle_count) {
  std::vector<ipc::PlatformHandle> handles;
  for (size_t i = 0; i < handle_count; ++i)
    handles.emplace_back(open("/dev/null", O_RDWR | O_CLOEXEC));
  return ipc::Message(bytes, std::move(handles));
}

}  // namespace
}  // namespace brindlex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brindlex;
  if (size < 1)
    return 0;
  static PageContext* page = new PageContext();
  v8::HandleScope handle_scope(page->isolate());
  const size_t handle_count = (data[0] >> 3) & 3;
  ipc::Message message = MakeMessage(std::vector<uint8_t>(data + 1, data + size), handle_count);
  if (!ipc::ValidateRequest(MainToRendererIpc::Info_(), message).ok())
    return 0;
  PageDelivery delivery(page);
  const bool accepted =
      message.expects_response()
          ? MainToRendererIpcStub::AcceptWithResponder(&delivery, &message, ipc::Responder())
          : MainToRendererIpcStub::Accept(&delivery, &message);
  CHECK(!accepted || delivery.delivered()) << "an accepted message did not reach the hook";
  return 0;
}
