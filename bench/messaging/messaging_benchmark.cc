// Messaging benchmark: a page's messages to the main process through the runtime's layers on both
// ends, each set against the bare IPC system carrying the same bytes between the same two
// processes over the same channel, measured in the same run.
//
// The parent plays the page's renderer: it serialises the page's value in its own script engine,
// sends it over the frame's RendererToMainIpc and, for an invocation, deserialises the answer.
// The child plays the main process: its frame handler and contents message dispatcher turn each
// message into an event on a contents object whose script listener answers (an invocation echoes
// its argument) or takes the value (a one-way message). Both run the descriptor-watching pump on
// their main threads, as the runtime's main threads do.
//
//   out/<dir>/bench/messaging/messaging_benchmark [--benchmark_filter=...]
//
// A second child plays a utility process: its parent link (src/utility/parent_link.h) hands each
// message to a script listener that posts the value back; the parent plays the main process's
// utility-process object, serialising into the channel's port message and reading the answer back.
//
// Printed after the usual table: each runtime measurement divided by its bare one.
//   invoke round trip, small argument   vs Echo of the serialised argument's bytes
//   16 one-way 1 MiB structured values,  vs 16 one-way messages of the serialised bytes,
//   then one answered call                 then one answered call
//   main <-> utility message round trip  vs Echo of the serialised value's bytes
// TODO: the renderer's end through a page script and its RendererIpcObject, once frames of the
// page engine carry the runtime's interfaces in a benchmark's process.
#include <malloc.h>
#include <node.h>
#include <uv.h>
#include <v8.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/common/ratio_reporter.h"
#include "benchmark/benchmark.h"
#include "engine/base/command_line.h"
#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/ipc/associated_interface_channel.h"
#include "engine/ipc/ipc_support.h"
#include "engine/ipc/message_port_descriptor.h"
#include "engine/ipc/message_port_endpoint.h"
#include "engine/ipc/message_pump_epoll.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/child_process.h"
#include "engine/ipc/testing/echo_service.h"
#include "engine/v8/per_isolate_data.h"
#include "src/api/contents_ipc_dispatch.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/structured_clone.h"
#include "src/bindings/transferable_message.h"
#include "src/browser/contents_object.h"
#include "src/browser/renderer_to_main_handler.h"
#include "src/ipc/message_port_message.h"
#include "src/ipc/renderer_to_main_ipc.h"
#include "src/utility/parent_link.h"

namespace brindlex {
namespace {

constexpr char kMainProcessRole[] = "main-process";
constexpr char kUtilityProcessRole[] = "utility-process";
constexpr int kBatch = 16;
constexpr int kFixedMallocThreshold = 64 << 20;
constexpr char kSmallValue[] = "({ id: 7, name: 'open', path: '/tmp/file.txt' })";
constexpr char kLargeValue[] = "({ kind: 'frame', pixels: new Uint8Array(1024 * 1024).fill(7) })";

// One isolate with an entered context for the process's life.
class ScriptEngine {
 public:
  explicit ScriptEngine(const char* program) {
    std::unique_ptr<node::InitializationResult> result = node::InitializeOncePerProcess(
        {program}, {node::ProcessInitializationFlags::kNoInitializeV8,
                    node::ProcessInitializationFlags::kNoInitializeNodeV8Platform,
                    node::ProcessInitializationFlags::kDisableNodeOptionsEnv,
                    node::ProcessInitializationFlags::kNoStdioInitialization,
                    node::ProcessInitializationFlags::kNoDefaultSignalHandling});
    CHECK(!result->early_return());
    platform_ = node::MultiIsolatePlatform::Create(2);
    v8::V8::InitializePlatform(platform_.get());
    v8::V8::Initialize();
    CHECK_EQ(uv_loop_init(&loop_), 0);
    allocator_ = node::ArrayBufferAllocator::Create();
    isolate_ = node::NewIsolate(allocator_.get(), &loop_, platform_.get());
    CHECK(isolate_);
    locker_ = std::make_unique<v8::Locker>(isolate_);
    isolate_->Enter();
    handle_scope_.emplace(isolate_);
    context_.Reset(isolate_, v8::Context::New(isolate_));
    context()->Enter();
  }

  v8::Isolate* isolate() const { return isolate_; }
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }

  v8::Local<v8::Value> Run(const char* source) {
    return v8::Script::Compile(context(), v8_helpers::StringToV8(isolate_, source))
        .ToLocalChecked()
        ->Run(context())
        .ToLocalChecked();
  }

 private:
  std::unique_ptr<node::MultiIsolatePlatform> platform_;
  std::unique_ptr<node::ArrayBufferAllocator> allocator_;
  uv_loop_t loop_;
  v8::Isolate* isolate_ = nullptr;
  std::unique_ptr<v8::Locker> locker_;
  // Handle scopes live on the stack only; an optional keeps this one in the object.
  std::optional<v8::HandleScope> handle_scope_;
  v8::Global<v8::Context> context_;
};

// The main process's contents object: its script object is the listener's emitter.
class BenchContentsObject : public ContentsObject {
 public:
  explicit BenchContentsObject(ScriptEngine* engine) : engine_(engine) {
    script_object_.Reset(engine->isolate(), engine
                                                ->Run(R"(({
      taken: 0,
      emit(name, event, internal, channel, args) {
        if (name === 'page-invoke') event._replyChannel.sendReply(args);
        else this.taken += args.pixels ? args.pixels.length : 1;
        return true;
      }
    }))")
                                                .As<v8::Object>());
  }
  void EmitFirstLayout(content::FrameHost* frame) override {}
  void UpdateDraggableRegions(content::FrameHost* frame,
                              std::vector<DraggableRegion> regions) override {}
  void SetTemporaryZoom(double level) override {}
  void GetZoomLevel(ZoomLevelReply reply) override { std::move(reply).Run(0); }
  v8::Local<v8::Object> GetScriptObject(v8::Isolate* isolate) override {
    return script_object_.Get(isolate);
  }

 private:
  ScriptEngine* const engine_;
  v8::Global<v8::Object> script_object_;
};

int RunMainProcess(const char* program, ipc::MessagePipeHandle pipe) {
  ipc::ScopedIpcSupport ipc_support;
  base::SingleThreadTaskExecutor executor(ipc::MessagePumpEpoll::Create());
  ScriptEngine engine(program);
  v8_helpers::PerIsolateData per_isolate_data(engine.isolate(), executor.task_runner());
  SetEventEmitterPrototype(engine.isolate(), engine.Run("({})").As<v8::Object>());
  RegisterContentsMessageDispatch();
  std::unique_ptr<content::PageContents> page =
      content::PageContents::Create(content::PageContents::CreateParams(nullptr));
  content::FrameHost frame(page.get(), nullptr, content::GlobalFrameId{1, 1});
  BenchContentsObject contents(&engine);
  ContentsObjectAttach(page.get(), &contents);

  base::RunLoop run_loop;
  ipc::AssociatedInterfaceChannel channel(std::move(pipe),
                                          ipc::AssociatedInterfaceChannel::Side::kSecond);
  channel.set_disconnect_handler(run_loop.QuitClosure());
  channel.registry()->Add<RendererToMainIpc>(base::BindRepeating(
      [](content::FrameHost* frame, ipc::PendingAssociatedReceiver<RendererToMainIpc> receiver) {
        RendererToMainHandlerCreate(frame, std::move(receiver));
      },
      &frame));
  ipc::test::EchoServiceImpl echo;
  std::vector<std::unique_ptr<ipc::AssociatedReceiver<ipc::test::EchoService>>> echo_receivers;
  channel.registry()->Add<ipc::test::EchoService>(base::BindRepeating(
      [](ipc::test::EchoServiceImpl* echo,
         std::vector<std::unique_ptr<ipc::AssociatedReceiver<ipc::test::EchoService>>>* receivers,
         ipc::PendingAssociatedReceiver<ipc::test::EchoService> receiver) {
        receivers->push_back(
            std::make_unique<ipc::AssociatedReceiver<ipc::test::EchoService>>(echo));
        receivers->back()->Bind(std::move(receiver));
      },
      &echo, &echo_receivers));
  run_loop.Run();
  echo_receivers.clear();
  ContentsObjectDetach(page.get(), &contents);
  return 0;
}

// The renderer's side, in the parent.
class Renderer {
 public:
  static Renderer& Get() {
    static Renderer* renderer = new Renderer();
    return *renderer;
  }
  static void Start(const char* program) { program_ = program; }

  RendererToMainIpc* page() { return page_.get(); }
  ipc::test::EchoService* echo() { return echo_.get(); }
  ScriptEngine& engine() { return engine_; }

  StructuredCloneMessage Serialize(v8::Local<v8::Value> value) {
    StructuredCloneMessage message;
    CHECK(SerializeScriptValue(engine_.isolate(), value, &message));
    return message;
  }

  void ShutDown() {
    page_.reset();
    echo_.reset();
    channel_.reset();
    main_.Wait();
  }

 private:
  Renderer() : engine_(program_) {
    if (!ipc::test::SpawnChild(kMainProcessRole, &main_)) {
      std::fprintf(stderr, "cannot start the benchmark's main process\n");
      std::exit(1);
    }
    channel_ = std::make_unique<ipc::AssociatedInterfaceChannel>(
        std::move(main_.pipe), ipc::AssociatedInterfaceChannel::Side::kFirst);
    channel_->GetInterface(&page_);
    channel_->GetInterface(&echo_);
  }

  static inline const char* program_ = "messaging_benchmark";
  ScriptEngine engine_;
  ipc::test::ChildProcess main_;
  std::unique_ptr<ipc::AssociatedInterfaceChannel> channel_;
  ipc::AssociatedRemote<RendererToMainIpc> page_;
  ipc::AssociatedRemote<ipc::test::EchoService> echo_;
};

void BM_BareEchoSmall(benchmark::State& state) {
  Renderer& renderer = Renderer::Get();
  v8::HandleScope handle_scope(renderer.engine().isolate());
  StructuredCloneMessage value = renderer.Serialize(renderer.engine().Run(kSmallValue));
  const std::string bytes(value.encoded_message.begin(), value.encoded_message.end());
  for (auto _ : state) {
    base::RunLoop run_loop;
    renderer.echo()->Echo(
        bytes,
        base::BindOnce([](base::RunLoop* loop, const std::string&) { loop->Quit(); }, &run_loop));
    run_loop.Run();
  }
}

void BM_InvokeSmall(benchmark::State& state) {
  Renderer& renderer = Renderer::Get();
  v8::Isolate* isolate = renderer.engine().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> value = renderer.engine().Run(kSmallValue);
  for (auto _ : state) {
    v8::HandleScope iteration_scope(isolate);
    base::RunLoop run_loop;
    v8::Local<v8::Value> answer;
    renderer.page()->InvokeMessage(
        false, "open", renderer.Serialize(value),
        base::BindOnce(
            [](base::RunLoop* loop, v8::Isolate* isolate, v8::Local<v8::Value>* answer,
               StructuredCloneMessage message) {
              *answer = DeserializeScriptValue(isolate, message);
              loop->Quit();
            },
            &run_loop, isolate, &answer));
    run_loop.Run();
    benchmark::DoNotOptimize(answer);
  }
}

void WaitForNoop(ipc::test::EchoService* echo) {
  base::RunLoop run_loop;
  echo->Noop(run_loop.QuitClosure());
  run_loop.Run();
}

void BM_BareOneWayLarge(benchmark::State& state) {
  Renderer& renderer = Renderer::Get();
  v8::HandleScope handle_scope(renderer.engine().isolate());
  StructuredCloneMessage value = renderer.Serialize(renderer.engine().Run(kLargeValue));
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i)
      renderer.echo()->Blob(value.encoded_message);
    WaitForNoop(renderer.echo());
  }
  state.SetBytesProcessed(state.iterations() * kBatch * value.encoded_message.size());
}

void BM_SendLarge(benchmark::State& state) {
  Renderer& renderer = Renderer::Get();
  v8::Isolate* isolate = renderer.engine().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> value = renderer.engine().Run(kLargeValue);
  size_t size = 0;
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      StructuredCloneMessage message = renderer.Serialize(value);
      size = message.encoded_message.size();
      renderer.page()->SendMessage(false, "frame", std::move(message));
    }
    // The channel keeps the order of its interfaces' messages: the answer comes after the main
    // process has taken every value.
    WaitForNoop(renderer.echo());
  }
  state.SetBytesProcessed(state.iterations() * kBatch * size);
}

// Both ends of the channel are port ends of one pipe, as the utility-process object makes them.
ipc::MessagePortDescriptor PortOnPipe(ipc::MessagePipeHandle pipe) {
  return ipc::MessagePortDescriptor(std::move(pipe), ipc::PortId::Create(), 0);
}

// The link says nothing when its parent's end closes: it is looked at now and then.
void QuitWhenClosed(ParentLink* link, base::RunLoop* run_loop) {
  if (link->closed()) {
    run_loop->Quit();
    return;
  }
  base::SequencedTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE, base::BindOnce(&QuitWhenClosed, link, run_loop), base::Milliseconds(20));
}

int RunUtilityProcess(const char* program, ipc::MessagePipeHandle pipe) {
  ipc::ScopedIpcSupport ipc_support;
  base::SingleThreadTaskExecutor executor(ipc::MessagePumpEpoll::Create());
  ScriptEngine engine(program);
  v8_helpers::PerIsolateData per_isolate_data(engine.isolate(), executor.task_runner());
  SetEventEmitterPrototype(engine.isolate(), engine.Run("({})").As<v8::Object>());
  base::RunLoop run_loop;
  // The link lives as long as the process; its end closing (the parent is done) ends the run.
  ParentLink* link = ParentLink::Get();
  link->Connect(PortOnPipe(std::move(pipe)));
  v8::Local<v8::Object> wrapper = link->GetOrCreateWrapper(engine.isolate());
  engine.Run("(link) => { globalThis.link = link; }")
      .As<v8::Function>()
      ->Call(engine.context(), engine.context()->Global(), 1,
             std::array<v8::Local<v8::Value>, 1>{wrapper}.data())
      .ToLocalChecked();
  engine.Run(R"((() => {
    link.emit = (name, event) => { link.postMessage(event.data); return true; };
    link.start();
  })())");
  QuitWhenClosed(link, &run_loop);
  run_loop.Run();
  return 0;
}

// The main process's side of a utility process's channel, in the parent.
class UtilityParent : private ipc::MessagePortEndpoint::Client {
 public:
  static UtilityParent& Get() {
    static UtilityParent* parent = new UtilityParent();
    return *parent;
  }

  // Posts `value` and waits for the child's answer, which it reads back.
  v8::Local<v8::Value> RoundTrip(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    TransferableMessage message;
    CHECK(SerializeScriptValue(isolate, value, &message.message));
    base::RunLoop run_loop;
    quit_ = run_loop.QuitClosure();
    endpoint_.Send(EncodeMessagePortMessage(std::move(message)));
    run_loop.Run();
    return DeserializeScriptValue(isolate, answer_.message);
  }

  void ShutDown() {
    endpoint_.Close();
    child_.Wait();
  }

 private:
  UtilityParent() {
    if (!ipc::test::SpawnChild(kUtilityProcessRole, &child_)) {
      std::fprintf(stderr, "cannot start the benchmark's utility process\n");
      std::exit(1);
    }
    endpoint_.Entangle(PortOnPipe(std::move(child_.pipe)));
    endpoint_.Start();
  }

  // ipc::MessagePortEndpoint::Client:
  bool OnPortMessage(ipc::Message* message) override {
    answer_ = TransferableMessage();
    const bool read = DecodeMessagePortMessage(message, &answer_);
    if (quit_)
      std::move(quit_).Run();
    return read;
  }
  void OnPortClosed() override {}
  void OnPortPinChanged(bool pinned) override {}

  ipc::test::ChildProcess child_;
  ipc::MessagePortEndpoint endpoint_{this};
  TransferableMessage answer_;
  base::OnceClosure quit_;
};

void BM_UtilityRoundTripSmall(benchmark::State& state) {
  Renderer& renderer = Renderer::Get();
  v8::Isolate* isolate = renderer.engine().isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Value> value = renderer.engine().Run(kSmallValue);
  UtilityParent& utility = UtilityParent::Get();
  for (auto _ : state) {
    v8::HandleScope iteration_scope(isolate);
    benchmark::DoNotOptimize(utility.RoundTrip(isolate, value));
  }
}

BENCHMARK(BM_BareEchoSmall);
BENCHMARK(BM_InvokeSmall);
BENCHMARK(BM_BareOneWayLarge);
BENCHMARK(BM_SendLarge);
BENCHMARK(BM_UtilityRoundTripSmall);

std::vector<bench::Ratio> MessagingRatios() {
  return {
      {"invoke round trip, small argument", "BM_InvokeSmall", "BM_BareEchoSmall", 3.0},
      {"one-way 1 MiB structured values", "BM_SendLarge", "BM_BareOneWayLarge", 2.0},
      {"main <-> utility message round trip", "BM_UtilityRoundTripSmall", "BM_BareEchoSmall", 3.0},
  };
}

}  // namespace
}  // namespace brindlex

int main(int argc, char** argv) {
  // Megabyte buffers would otherwise come from fresh mappings or a heap that was just trimmed,
  // depending on what ran before (glibc adapts its thresholds to the sizes freed), and the page
  // faults would swamp the copying being compared. Fixed thresholds give both sides, in both
  // processes, the same warm heap.
  mallopt(M_MMAP_THRESHOLD, brindlex::kFixedMallocThreshold);
  mallopt(M_TRIM_THRESHOLD, brindlex::kFixedMallocThreshold);
  std::string role;
  ipc::MessagePipeHandle pipe;
  if (ipc::test::IsChildProcess(argc, argv, &role, &pipe)) {
    if (!pipe.is_valid())
      return 2;
    base::CommandLine::Init(1, argv);
    if (role == brindlex::kUtilityProcessRole)
      return brindlex::RunUtilityProcess(argv[0], std::move(pipe));
    if (role != brindlex::kMainProcessRole)
      return 2;
    return brindlex::RunMainProcess(argv[0], std::move(pipe));
  }
  base::CommandLine::Init(1, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  ipc::ScopedIpcSupport ipc_support;
  base::SingleThreadTaskExecutor executor(ipc::MessagePumpEpoll::Create());
  brindlex::Renderer::Start(argv[0]);
  brindlex::bench::RatioReporter reporter("ratio to the bare IPC system in the same run",
                                          brindlex::MessagingRatios());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  brindlex::UtilityParent::Get().ShutDown();
  brindlex::Renderer::Get().ShutDown();
  benchmark::Shutdown();
  return 0;
}
