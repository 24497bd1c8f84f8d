#include "src/app/node_main.h"

#include <node.h>
#include <uv.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/environment.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/thread_pool.h"
#include "engine/crash/crash_kit.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/startup/archive_preload_modules.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/builtin_scripts.h"
#include "src/startup/crash_keys.h"
#include "src/startup/crash_reporter_client.h"
#include "src/startup/environment_process_bindings.h"
#include "src/startup/fuses.h"
#include "src/startup/loop_task_runner.h"
#include "src/startup/node_environment.h"
#include "src/startup/node_internal_exports.h"
#include "src/startup/node_options.h"
#include "src/startup/script_engine_environment.h"
#include "src/startup/script_method_binders.h"

namespace brindlex {

namespace {

static_assert(kCommandLineAlreadyInitialized.size() == 32);

// Node's default flags, and child processes without console windows (as on Windows, where the
// executable is a GUI program).
constexpr uint64_t kScriptRuntimeEnvironmentFlags =
    node::EnvironmentFlags::kDefaultFlags | node::EnvironmentFlags::kHideConsoleWindows;
static_assert(kScriptRuntimeEnvironmentFlags == 33);

// The engine and its platform are the script engine environment's; Node initialises neither.
constexpr uint64_t kScriptRuntimeProcessFlags =
    node::ProcessInitializationFlags::kNoInitializeV8 |
    node::ProcessInitializationFlags::kNoInitializeNodeV8Platform;
static_assert(kScriptRuntimeProcessFlags == 0xc0);

// Whether the script runtime's WebAssembly streaming hook belongs on the isolate: with Node's
// fetch, which is on unless its command line turns it off.
bool WantsStreamingHook(const node::InitializationResult& result) {
  const std::vector<std::string>& options = result.exec_args();
  return std::find(options.begin(), options.end(), kNoExperimentalFetchOption) == options.end();
}

// The engine platform's workers, as Node sizes them: its --v8-pool-size option, 4 unless given,
// and one fewer than the processors for 0.
int NodePlatformWorkerCount(const std::vector<std::string>& exec_args) {
  int size = kNodeDefaultPlatformWorkers;
  for (size_t i = 0; i < exec_args.size(); ++i) {
    std::string option = exec_args[i];
    std::replace(option.begin(), option.end(), '_', '-');
    std::string_view value;
    if (option.starts_with(kNodePlatformPoolSizeOption) &&
        option.size() > kNodePlatformPoolSizeOption.size() &&
        option[kNodePlatformPoolSizeOption.size()] == '=') {
      value = std::string_view(exec_args[i]).substr(kNodePlatformPoolSizeOption.size() + 1);
    } else if (option == kNodePlatformPoolSizeOption && i + 1 < exec_args.size()) {
      value = exec_args[++i];
    } else {
      continue;
    }
    // Node has refused a value that is not a number before this runs.
    std::from_chars(value.data(), value.data() + value.size(), size);
  }
  if (size < 1)
    size = std::max(1, static_cast<int>(uv_available_parallelism()) - 1);
  return size;
}

// The process object's crash method, and its crash-key object with the dynamic-key methods.
void BindCrashReporterObject(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> process;
  CHECK(context->Global()
            ->Get(context, v8_helpers::StringToV8(isolate, "process"))
            .ToLocal(&process) &&
        process->IsObject())
      << "Node made an environment without a process object ";
  const v8_helpers::Dictionary process_object(isolate, process.As<v8::Object>());
  SetScriptMethodFirst(process_object, kCrashMethod, &CrashProcessForTesting);
  const v8_helpers::Dictionary reporter = v8_helpers::Dictionary::CreateEmpty(isolate);
  BindCrashKeyMethods(reporter);
  ObjectSetNamedValue(process_object, kCrashReporterObjectName, reporter);
}

// What scripts see as process.execArgv: Node's options as the command line gave them, the preload
// options that the runtime loads itself (archive_preload_modules.h) among them.
std::vector<std::string> GivenExecArguments(const std::vector<std::string>& given,
                                            const node::InitializationResult& result) {
  if (DeferredPreloadModules().empty() || result.args().empty() ||
      given.size() < result.args().size()) {
    return result.exec_args();
  }
  // The arguments after Node's options are the same in both lists.
  return std::vector<std::string>(
      given.begin() + 1, given.end() - static_cast<std::ptrdiff_t>(result.args().size() - 1));
}

// Steps of the run that need Node's per-process state: the engine, the environment, the loop.
int RunScriptRuntime(const node::InitializationResult& result,
                     const std::vector<std::string>& exec_arguments,
                     uv_loop_t* loop) {
  CrashClientInit();
  crash_kit::CrashKitSetUpProcess();
  crash_kit::CrashKitStartClient(/*initial_client=*/false, kNodeCrashProcessType);
  SetStartupCrashKeys(*base::CommandLine::ForCurrentProcess());
  SetPlatformCrashKey();
  // The engine of this build has no start-up snapshot to load. The pool's workers start with the
  // first task posted to it; a script that never needs one pays for none.
  base::ThreadPoolInstance::Create(std::string(kWorkerPoolName));
  base::ThreadPoolInstance::Get()->Start();
  uv_loop_configure(loop, UV_METRICS_IDLE_TIME);

  int exit_code = 1;
  {
    ScriptEngineEnvironment engine(loop, WantsStreamingHook(result),
                                   NodePlatformWorkerCount(result.exec_args()));
    v8::Isolate* isolate = engine.isolate();
    v8::Isolate::Scope isolate_scope(isolate);
    v8::Locker locker(isolate);
    v8::HandleScope handle_scope(isolate);

    node::IsolateData* isolate_data =
        node::CreateIsolateData(isolate, loop, engine.platform(), engine.array_buffer_allocator());
    CHECK(isolate_data) << "Node cannot make its data for the isolate ";
    node::Environment* env = node::CreateEnvironment(
        isolate_data, engine.context(), result.args(), exec_arguments,
        static_cast<node::EnvironmentFlags::Flags>(kScriptRuntimeEnvironmentFlags));
    CHECK(env) << "Node cannot make the script runtime's environment ";
    node::SetIsolateUpForNode(isolate);

    // process.exit() and fatal exceptions end the run here, not the process from inside Node:
    // the teardown below still runs, and the code is the run's exit code.
    std::optional<int> exit_requested;
    node::SetProcessExitHandler(env, [&exit_requested](node::Environment* env, int code) {
      exit_requested = code;
      node::Stop(env);
    });
    BindCrashReporterObject(isolate, engine.context());
    {
      v8::HandleScope load_scope(isolate);
      LoadEnvironmentWithPreload(env, kNodeMainScriptId);
      const v8::Maybe<int> spun = node::SpinEventLoop(env);
      exit_code = exit_requested.value_or(spun.FromMaybe(1));
    }

    node::ResetStdio();
    node::Stop(env, node::StopFlags::kDoNotTerminateIsolate);
    node::FreeEnvironment(env);
    node::FreeIsolateData(isolate_data);
  }
  return exit_code;
}

// The first option that this road refuses, on the command line or in Node's options variable
// (which Node reads itself here): the same table for both, so neither is a way around the other.
std::optional<std::string> FindForbiddenOption(base::Environment& environment,
                                               const std::vector<std::string>& arguments) {
  if (const std::optional<std::string_view> on_command_line = FindForbiddenNodeOption(arguments))
    return std::string(*on_command_line);
  std::string variable;
  if (!environment.GetVar(kNodeOptionsVariable, &variable))
    return std::nullopt;
  return FindForbiddenNodeOptionInVariable(variable);
}

}  // namespace

int NodeMain(int argc, char** argv) {
  if (!base::CommandLine::Init(argc, argv)) {
    LOG(ERROR) << kCommandLineAlreadyInitialized;
    return 1;
  }
  const std::unique_ptr<base::Environment> environment = base::Environment::Create();
  if (!FuseAllowsNodeOptions())
    environment->UnSetVar(kNodeOptionsVariable);

  uv_loop_t* loop = uv_default_loop();
  auto task_runner = std::make_shared<LoopTaskRunner>(loop);
  std::optional<base::CurrentDefaultTaskRunnerScope> default_task_runner(
      std::in_place, std::static_pointer_cast<base::SingleThreadTaskRunner>(task_runner));

  RegisterBuiltinModules();
  RegisterNodePathProvider();

  std::vector<std::string> arguments(argv, argv + argc);
  if (const std::optional<std::string> forbidden = FindForbiddenOption(*environment, arguments)) {
    LOG(ERROR) << kForbiddenOptionLeadIn << *forbidden << kForbiddenOptionClosing;
    default_task_runner.reset();
    task_runner->Shutdown();
    return kExitCodeForbiddenNodeOption;
  }

  const std::vector<std::string> given_arguments = arguments;
  std::unique_ptr<node::InitializationResult> result;
  {
    ArchivePreloadDeferral archive_preloads(environment.get(), &arguments);
    result = node::InitializeOncePerProcess(
        arguments,
        static_cast<node::ProcessInitializationFlags::Flags>(kScriptRuntimeProcessFlags));
  }
  for (const std::string& error : result->errors())
    std::fprintf(stderr, "%s: %s\n", arguments[0].c_str(), error.c_str());

  const bool early_return = result->early_return();
  const int exit_code =
      early_return ? result->exit_code()
                   : RunScriptRuntime(*result, GivenExecArguments(given_arguments, *result), loop);

  result.reset();
  arguments.clear();
  default_task_runner.reset();
  task_runner->Shutdown();
  task_runner.reset();
  if (!early_return) {
    base::ThreadPoolInstance::Get()->Shutdown();
    base::ThreadPoolInstance::Set(nullptr);
    node::TearDownOncePerProcess();
  }
  return exit_code;
}

}  // namespace brindlex
