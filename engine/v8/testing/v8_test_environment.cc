/*
 * Brings up Node and V8 once per process, then gives each test its own event loop, isolate,
 * context and task runner. The environment publishes its platform through a global pointer, which
 * the fixture uses to create, drain and unregister isolates. Teardown mostly reverses setup, with
 * task runs and a garbage collection in between, because tasks and finalizers may still need the
 * isolate. The script helpers turn exceptions into test failures or into text.
 */
#include "engine/v8/testing/v8_test_environment.h"

#include <unistd.h>

#include <cstdio>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/testing/run_until_idle_with_pool.h"
#include "engine/v8/converter.h"
#include "engine/v8/try_catch.h"

namespace v8_helpers::testing {
namespace {

// Borrowed from the environment's platform_, which owns the platform; cleared before that is
// destroyed.
node::MultiIsolatePlatform* g_platform = nullptr;

constexpr int kPlatformWorkerThreads = 2;
constexpr char kV8Flags[] = "--expose-gc";

}  // namespace

V8TestEnvironment::V8TestEnvironment(std::string program) : program_(std::move(program)) {}

V8TestEnvironment::~V8TestEnvironment() = default;

void V8TestEnvironment::SetUp() {
  // Node reads no options of the developer's environment and leaves stdio and signals alone:
  // the test runner owns them.
  std::unique_ptr<node::InitializationResult> result = node::InitializeOncePerProcess(
      {program_}, {node::ProcessInitializationFlags::kNoInitializeV8,
                   node::ProcessInitializationFlags::kNoInitializeNodeV8Platform,
                   node::ProcessInitializationFlags::kDisableNodeOptionsEnv,
                   node::ProcessInitializationFlags::kNoStdioInitialization,
                   node::ProcessInitializationFlags::kNoDefaultSignalHandling,
                   node::ProcessInitializationFlags::kNoPrintHelpOrVersionOutput});
  for (const std::string& error : result->errors())
    LOG(ERROR) << "node initialisation: " << error;
  CHECK(!result->early_return()) << "node initialisation failed ";

  platform_ = node::MultiIsolatePlatform::Create(kPlatformWorkerThreads);
  g_platform = platform_.get();
  // Flags go in before V8::Initialize, since V8 expects them settled by then.
  v8::V8::SetFlagsFromString(kV8Flags);
  v8::V8::InitializePlatform(platform_.get());
  v8::V8::Initialize();
}

void V8TestEnvironment::TearDown() {
  // V8 goes first because it still uses the platform, the platform object next, and Node's process
  // state last.
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  g_platform = nullptr;
  platform_.reset();
  node::TearDownOncePerProcess();
}

node::MultiIsolatePlatform* V8TestEnvironment::platform() {
  return g_platform;
}

V8Test::V8Test() = default;
V8Test::~V8Test() = default;

void V8Test::SetUp() {
  node::MultiIsolatePlatform* platform = V8TestEnvironment::platform();
  ASSERT_TRUE(platform) << "the test binary must install V8TestEnvironment";
  ASSERT_EQ(uv_loop_init(&loop_), 0);
  executor_ = std::make_unique<base::SingleThreadTaskExecutor>();
  allocator_ = node::ArrayBufferAllocator::Create();
  isolate_ = node::NewIsolate(allocator_.get(), &loop_, platform);
  ASSERT_TRUE(isolate_);
  // The locker must be held before the isolate is entered, and TearDown exits the isolate before
  // releasing it.
  locker_ = std::make_unique<v8::Locker>(isolate_);
  isolate_->Enter();
  handle_scope_.emplace(isolate_);
  v8::Local<v8::Context> context = v8::Context::New(isolate_);
  context_.Reset(isolate_, context);
  context->Enter();
  per_isolate_data_ = std::make_unique<PerIsolateData>(isolate_, executor_->task_runner());
}

void V8Test::TearDown() {
  // GoogleTest calls TearDown even when an assertion in SetUp failed, so there may be no isolate
  // to take down.
  if (!isolate_)
    return;
  RunUntilIdle();
  context()->Exit();
  context_.Reset();
  // Closing the outer scope drops the test's remaining local handles; until then they would keep
  // their objects alive through the collection below.
  handle_scope_.reset();
  CollectAllGarbage();
  // The collection can itself lead to new tasks, so the queues are drained a second time while the
  // isolate is still usable.
  RunUntilIdle();
  // This needs the isolate alive and entered: it notifies observers and releases persistent
  // template handles.
  per_isolate_data_.reset();
  isolate_->Exit();
  locker_.reset();

  node::MultiIsolatePlatform* platform = V8TestEnvironment::platform();
  bool platform_finished = false;
  // The platform finishes with an isolate asynchronously on loop_. The callback sets the flag, and
  // the loop below runs until then, so the loop is not closed with platform handles still open on
  // it.
  platform->AddIsolateFinishedCallback(
      isolate_, [](void* data) { *static_cast<bool*>(data) = true; }, &platform_finished);
  platform->UnregisterIsolate(isolate_);
  isolate_->Dispose();
  isolate_ = nullptr;
  while (!platform_finished)
    uv_run(&loop_, UV_RUN_ONCE);
  CHECK_EQ(uv_loop_close(&loop_), 0);
  // The allocator outlives the isolate, which frees array buffer memory through it up to its
  // disposal.
  allocator_.reset();
  executor_.reset();
}

v8::Local<v8::Context> V8Test::context() const {
  return context_.Get(isolate_);
}

const std::shared_ptr<base::SingleThreadTaskRunner>& V8Test::task_runner() const {
  return executor_->task_runner();
}

v8::Local<v8::Value> V8Test::RunScript(std::string_view source) {
  // Escape moves the result into the caller's handle scope; other handles made here end with this
  // one.
  v8::EscapableHandleScope scope(isolate_);
  TryCatch try_catch(isolate_);
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  if (!v8::Script::Compile(context(), StringToV8(isolate_, source)).ToLocal(&script) ||
      !script->Run(context()).ToLocal(&result)) {
    ADD_FAILURE() << "script threw: " << try_catch.GetStackTrace() << "\nscript: " << source;
    return {};
  }
  return scope.Escape(result);
}

std::string V8Test::RunScriptExpectingException(std::string_view source) {
  v8::HandleScope scope(isolate_);
  TryCatch try_catch(isolate_);
  v8::Local<v8::Script> script;
  v8::Local<v8::Value> result;
  // Syntax errors count as exceptions too: the test fails only if both compiling and running
  // succeed.
  if (v8::Script::Compile(context(), StringToV8(isolate_, source)).ToLocal(&script) &&
      script->Run(context()).ToLocal(&result)) {
    ADD_FAILURE() << "script did not throw: " << source;
    return {};
  }
  return try_catch.GetExceptionText();
}

std::string V8Test::RunScriptToString(std::string_view source) {
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Value> result = RunScript(source);
  if (result.IsEmpty())
    return {};
  v8::Local<v8::String> text;
  // Conversion can run script, such as an object's own toString method, and so can fail even
  // though the source ran.
  if (!result->ToString(context()).ToLocal(&text)) {
    ADD_FAILURE() << "result cannot be turned into a string: " << source;
    return {};
  }
  std::string converted;
  Converter<std::string>::FromV8(isolate_, text, &converted);
  return converted;
}

void V8Test::SetGlobal(std::string_view name, v8::Local<v8::Value> value) {
  CHECK(context()->Global()->Set(context(), StringToV8(isolate_, name), value).FromMaybe(false));
}

void V8Test::CollectAllGarbage() {
  isolate_->LowMemoryNotification();
}

void V8Test::RunUntilIdle() {
  V8TestEnvironment::platform()->DrainTasks(isolate_);
  base::test::RunUntilIdleWithPool();
}

void ExitWithTestResult() {
  // The parent shows the child's standard error, not its standard output: repeat the failures
  // there.
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info()) {
    const ::testing::TestResult* result = test->result();
    for (int i = 0; i < result->total_part_count(); ++i) {
      const ::testing::TestPartResult& part = result->GetTestPartResult(i);
      if (part.failed()) {
        std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?",
                     part.line_number(), part.message());
      }
    }
  }
  // _exit does not flush stdio buffers, so output still held there would be lost without these
  // calls.
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(::testing::Test::HasFailure() ? 1 : 0);
}

}  // namespace v8_helpers::testing
