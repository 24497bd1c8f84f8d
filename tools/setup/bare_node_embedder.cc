// The smallest embedder of libnode that does what `brindlex -e <code>` does on the script runtime
// role: Node's per-process set-up with the engine and its platform left to the embedder, one
// environment, the code of -e run by Node's own embedding entry, the loop spun to the end.
//
// The set-up script builds it first, to prove that the installed library, its headers and its
// run-time scripts fit together; the start-up benchmark builds it as its baseline, so that what
// the runtime adds is the difference.
//
//   bare_node_embedder -e <code>
#include <node.h>
#include <uv.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kRunEvalArgument[] =
    "const code = process.argv[process.argv.indexOf('-e') + 1];"
    "require('vm').runInThisContext(code);";

}  // namespace

int main(int argc, char** argv) {
  argv = uv_setup_args(argc, argv);
  // Node would treat -e itself; the embedder keeps it as a plain argument for its own script.
  std::vector<std::string> args(argv, argv + argc);
  args.insert(args.begin() + 1, "--");
  std::unique_ptr<node::InitializationResult> result = node::InitializeOncePerProcess(
      args, {node::ProcessInitializationFlags::kNoInitializeV8,
             node::ProcessInitializationFlags::kNoInitializeNodeV8Platform});
  for (const std::string& error : result->errors())
    std::fprintf(stderr, "%s: %s\n", args[0].c_str(), error.c_str());
  if (result->early_return())
    return result->exit_code();

  std::unique_ptr<node::MultiIsolatePlatform> platform = node::MultiIsolatePlatform::Create(4);
  v8::V8::InitializePlatform(platform.get());
  v8::V8::Initialize();
  int exit_code = 1;
  {
    std::vector<std::string> errors;
    std::unique_ptr<node::CommonEnvironmentSetup> setup = node::CommonEnvironmentSetup::Create(
        platform.get(), &errors, result->args(), result->exec_args());
    if (!setup) {
      for (const std::string& error : errors)
        std::fprintf(stderr, "%s: %s\n", args[0].c_str(), error.c_str());
      return 1;
    }
    v8::Isolate* isolate = setup->isolate();
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Context::Scope context_scope(setup->context());
    if (!node::LoadEnvironment(setup->env(), kRunEvalArgument).IsEmpty())
      exit_code = node::SpinEventLoop(setup->env()).FromMaybe(1);
    node::Stop(setup->env());
  }
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  node::TearDownOncePerProcess();
  return exit_code;
}
