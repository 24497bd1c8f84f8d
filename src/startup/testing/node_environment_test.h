// A Node environment of the runtime inside the test thread's engine message loop, for the tests
// of the Node integration and of environment creation.
//
//   class ThingTest : public NodeEnvironmentTest {};
//   TEST_F(ThingTest, Works) {
//     StartEnvironment(NodeIntegration::Create(NodeIntegrationKind::kMain), {"brindlex"});
//     RunScript("setTimeout(() => { globalThis.done = true; }, 5)");
//     base::RunLoop().Run();   // until the Node loop has no more work
//     EXPECT_EQ(RunScriptToString("done"), "true");
//   }
//
// Each test gets its own isolate on the integration's loop (the process's default loop, or a web
// worker's own), a Node context, the binding helpers' data, and the environment made by
// NodeEnvironmentCreate and loaded by LoadNodeEnvironment. The engine itself is the folder's
// shared test engine (script_engine_test.h). Test-only.
#ifndef SRC_STARTUP_TESTING_NODE_ENVIRONMENT_TEST_H_
#define SRC_STARTUP_TESTING_NODE_ENVIRONMENT_TEST_H_

#include <gtest/gtest.h>
#include <node.h>
#include <uv.h>
#include <v8.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/run_loop.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/v8/converter.h"
#include "engine/v8/per_isolate_data.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "engine/v8/try_catch.h"
#include "src/archive/archive_bindings.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/testing/script_engine_test.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/node_environment.h"
#include "src/startup/node_integration.h"

namespace brindlex::testing {

// Node reads its list of linked modules when the process's Node state is initialised (by the
// first test that needs the engine); the main process's and utility processes' init scripts hand
// the emitter module its prototype.
inline const bool kEmitterModuleLinked = [] {
  LinkBuiltinModule(kEmitterPrototypeModuleName, &InitializeEmitterPrototypeModule);
  return true;
}();
// Every environment installs the archive file system, which reads archives through this module.
inline const bool kArchiveModuleLinked = [] {
  LinkBuiltinModule(kArchiveModuleName, &InitializeArchiveModule);
  return true;
}();

class NodeEnvironmentTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() { EnsureScriptEngineEnvironment(); }

 protected:
  void SetUp() override {
    if (!base::CommandLine::InitializedForCurrentProcess()) {
      const char* argv[] = {"startup_unittests"};
      base::CommandLine::Init(1, argv);
      reset_command_line_ = true;
    }
    executor_ = std::make_unique<base::SingleThreadTaskExecutor>();
    ASSERT_TRUE(temp_dir_.CreateUniqueTempDir());
  }

  void TearDown() override {
    DestroyEnvironment();
    integration_.reset();
    executor_.reset();
    if (reset_command_line_)
      base::CommandLine::Reset();
  }

  // Makes the isolate, context and environment for `integration`, with `arguments` (the program
  // first), and loads it. With `start_polling` the embed thread starts and the first pass runs.
  void StartEnvironment(std::unique_ptr<NodeIntegration> integration,
                        std::vector<std::string> arguments,
                        bool start_polling = true) {
    integration_ = std::move(integration);
    node::MultiIsolatePlatform* platform = v8_helpers::testing::V8TestEnvironment::platform();
    allocator_ = node::ArrayBufferAllocator::Create();
    isolate_ = v8::Isolate::Allocate();
    platform->RegisterIsolate(isolate_, integration_->uv_loop());
    v8::Isolate::CreateParams params;
    params.array_buffer_allocator = allocator_.get();
    v8::Isolate::Initialize(isolate_, params);
    locker_.emplace(isolate_);
    isolate_->Enter();
    handle_scope_.emplace(isolate_);
    v8::Local<v8::Context> context = node::NewContext(isolate_);
    ASSERT_FALSE(context.IsEmpty());
    context_.Reset(isolate_, context);
    context->Enter();
    per_isolate_data_ =
        std::make_unique<v8_helpers::PerIsolateData>(isolate_, executor_->task_runner());

    environment_ =
        NodeEnvironmentCreate(integration_.get(), context, platform, std::move(arguments), {});
    ASSERT_TRUE(environment_);
    integration_->set_environment(environment_.get());
    LoadNodeEnvironment(integration_.get(), environment_.get());
    if (start_polling) {
      integration_->PrepareEmbedThread();
      integration_->StartLoopPolling();
    }
  }

  // Releases the environment and the isolate; the integration stays.
  void DestroyEnvironment() {
    if (!isolate_)
      return;
    if (integration_)
      integration_->set_environment(nullptr);
    environment_.reset();
    context()->Exit();
    context_.Reset();
    handle_scope_.reset();
    per_isolate_data_.reset();
    isolate_->Exit();
    locker_.reset();

    node::MultiIsolatePlatform* platform = v8_helpers::testing::V8TestEnvironment::platform();
    bool finished = false;
    platform->AddIsolateFinishedCallback(
        isolate_, [](void* finished) { *static_cast<bool*>(finished) = true; }, &finished);
    platform->UnregisterIsolate(isolate_);
    isolate_->Dispose();
    isolate_ = nullptr;
    while (!finished)
      uv_run(integration_->uv_loop(), UV_RUN_ONCE);
    allocator_.reset();
  }

  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }

 public:
  // Public: tasks of the tests reach the fixture through a pointer.
  // Runs `source` in the environment's context as a callback of Node would run: queued ticks and
  // microtasks run when it returns. A script that throws fails the test.
  v8::Local<v8::Value> RunScript(std::string_view source) {
    v8::EscapableHandleScope scope(isolate_);
    v8::Local<v8::Value> result;
    {
      node::CallbackScope callback_scope(isolate_, v8::Object::New(isolate_), {0, 0});
      v8_helpers::TryCatch try_catch(isolate_);
      v8::Local<v8::Script> script;
      if (!v8::Script::Compile(context(), v8_helpers::StringToV8(isolate_, source))
               .ToLocal(&script) ||
          !script->Run(context()).ToLocal(&result)) {
        ADD_FAILURE() << "script threw: " << try_catch.GetStackTrace() << "\nscript: " << source;
        return {};
      }
    }
    // Not a task of the message loop: what the script gave the loop reaches the embed thread here.
    if (integration_)
      integration_->WakeEmbedThreadIfLoopChanged();
    return scope.Escape(result);
  }

  std::string RunScriptToString(std::string_view source) {
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Value> result = RunScript(source);
    v8::Local<v8::String> text;
    if (result.IsEmpty() || !result->ToString(context()).ToLocal(&text))
      return "<no result>";
    std::string converted;
    v8_helpers::ConvertFromV8(isolate_, text, &converted);
    return converted;
  }

 protected:
  // A module file in the test's temporary directory.
  std::string WriteModule(std::string_view name, std::string_view source) {
    const base::FilePath path = temp_dir_.GetPath().Append(name);
    EXPECT_TRUE(base::WriteFile(path, source));
    return path.value();
  }

  std::unique_ptr<base::SingleThreadTaskExecutor> executor_;
  std::unique_ptr<NodeIntegration> integration_;
  NodeEnvironmentHandle environment_;
  v8::Isolate* isolate_ = nullptr;

 private:
  bool reset_command_line_ = false;
  base::ScopedTempDir temp_dir_;
  std::unique_ptr<node::ArrayBufferAllocator> allocator_;
  std::optional<v8::Locker> locker_;
  std::optional<v8::HandleScope> handle_scope_;
  v8::Global<v8::Context> context_;
  std::unique_ptr<v8_helpers::PerIsolateData> per_isolate_data_;
};

}  // namespace brindlex::testing

#endif  // SRC_STARTUP_TESTING_NODE_ENVIRONMENT_TEST_H_
