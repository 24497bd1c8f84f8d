// Smallest embedder of libnode: proves that the installed library, its headers and its run-time
// scripts fit together. Creates one environment, runs a script that schedules a timer, spins the
// loop until the timer has printed, and exits with the environment's exit code.
#include <node.h>
#include <uv.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  argv = uv_setup_args(argc, argv);
  std::vector<std::string> args(argv, argv + argc);
  std::unique_ptr<node::InitializationResult> result = node::InitializeOncePerProcess(
      args, {node::ProcessInitializationFlags::kNoInitializeV8,
             node::ProcessInitializationFlags::kNoInitializeNodeV8Platform});
  for (const std::string& error : result->errors()) std::fprintf(stderr, "%s\n", error.c_str());
  if (result->early_return() != 0) return result->exit_code();

  std::unique_ptr<node::MultiIsolatePlatform> platform = node::MultiIsolatePlatform::Create(2);
  v8::V8::InitializePlatform(platform.get());
  v8::V8::Initialize();

  int exit_code = 1;
  {
    std::vector<std::string> errors;
    std::unique_ptr<node::CommonEnvironmentSetup> setup = node::CommonEnvironmentSetup::Create(
        platform.get(), &errors, result->args(), result->exec_args());
    if (!setup) {
      for (const std::string& error : errors) std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    v8::Isolate* isolate = setup->isolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Context::Scope context_scope(setup->context());
    v8::MaybeLocal<v8::Value> loaded = node::LoadEnvironment(
        setup->env(), "setTimeout(() => process.stdout.write('embed check: ' + (6 * 7) + '\\n'), 1);");
    if (!loaded.IsEmpty()) exit_code = node::SpinEventLoop(setup->env()).FromMaybe(1);
    node::Stop(setup->env());
  }
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  node::TearDownOncePerProcess();
  return exit_code;
}
