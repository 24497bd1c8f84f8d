/*
 * Runs one Node script environment in a utility process, from the start request to the end of the
 * connection. StartScriptService connects the parent link, builds the engine environment and the
 * Node environment on top of it, loads the script and starts polling its loop. The script's exit
 * and the loss of the parent both lead to End, but only the exit gives its code as the reason for
 * closing. The destructor goes in reverse order, since Node uses the engine's context and the
 * engine uses the poller's loop.
 */
#include "src/utility/utility_script_service.h"

#include <node.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/v8/converter.h"
#include "src/startup/script_runtime_utilities.h"
#include "src/utility/parent_link.h"

namespace brindlex {

namespace {

void StoreEntryScript(v8::Local<v8::Context> context, const std::u16string& script_path) {
  v8::Local<v8::Object> process = ProcessObjectOf(context);
  if (process.IsEmpty())
    return;
  v8::Isolate* isolate = context->GetIsolate();
  // ForApi finds the key by its name in the isolate, so other code that asks with the same string
  // gets the same key, while the script does not see the property when it lists the object.
  const v8::Local<v8::Private> key =
      v8::Private::ForApi(isolate, v8_helpers::StringToV8(isolate, kEntryScriptKey));
  process->SetPrivate(context, key, v8_helpers::StringToV8(isolate, base::UTF16ToUTF8(script_path)))
      .Check();
}

}  // namespace

UtilityScriptService::UtilityScriptService(ipc::PendingReceiver<UtilityScriptIpc> receiver,
                                           base::OnceClosure ended)
    : loop_poller_(NodeIntegration::Create(NodeIntegrationKind::kUtility)),
      ended_(std::move(ended)) {
  if (!receiver.is_valid())
    return;
  receiver_.Bind(std::move(receiver));
  receiver_.set_disconnect_handler(
      base::BindOnce([](UtilityScriptService* self) { self->OnParentGone(); }, this));
}

UtilityScriptService::~UtilityScriptService() {
  // Null when no start request came or the environment could not be made; then just the remaining
  // parts are let go.
  if (node_environment_) {
    v8::Isolate* isolate = node_environment_->isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Context::Scope context_scope(node_environment_->context());
    // Exit-cleanup objects (message ports among them) go while the environment still stands.
    engine_environment_->EndLoop();
    node::Stop(node_environment_->env(), node::StopFlags::kDoNotTerminateIsolate);
    // The poller gives up its raw pointer before the environment it points to is freed.
    loop_poller_->set_environment(nullptr);
    node_environment_.reset();
  }
  engine_environment_.reset();
  loop_poller_.reset();
  receiver_.reset();
}

void UtilityScriptService::StartScriptService(UtilityScriptParams params) {
  if (IsNodeInitialized())
    return;
  ParentLink::Get()->Connect(std::move(params.parent_port));
  // This Node version reads its per-process options when a script context is made: its
  // per-process set-up comes before the engine environment makes the default context.
  loop_poller_->NodeIntegrationInit({});
  engine_environment_ =
      std::make_unique<ScriptEngineEnvironment>(loop_poller_->uv_loop(), /*install_hook=*/false);
  v8::HandleScope handle_scope(engine_environment_->isolate());
  if (!CreateEnvironment(params)) {
    LOG(ERROR) << "the utility process cannot make its script environment";
    // The failure is reported like a script that exited with code 1. node_environment_ is null
    // here, so OnScriptExit has nothing to stop.
    OnScriptExit(1);
    return;
  }
  loop_poller_->set_environment(node_environment_.get());
  LoadNodeEnvironment(loop_poller_.get(), node_environment_.get());
  // A script that exited while it loaded has stopped its environment: nothing is left to poll.
  if (exited_)
    return;
  loop_poller_->PrepareEmbedThread();
  loop_poller_->StartLoopPolling();
}

bool UtilityScriptService::CreateEnvironment(UtilityScriptParams& params) {
  v8::Local<v8::Context> context = engine_environment_->context();
  std::vector<std::string> arguments = std::move(params.script_arguments);
  // Arguments {"a", "b"} become {program, "a", "b"}.
  arguments.insert(arguments.begin(), base::CommandLine::ForCurrentProcess()->GetProgram().value());
  node_environment_ =
      NodeEnvironmentCreate(loop_poller_.get(), context, engine_environment_->platform(),
                            std::move(arguments), std::move(params.runtime_option_arguments));
  if (!node_environment_)
    return false;
  // Set before StartScriptService loads the script, so an exit during loading is caught too.
  node::SetProcessExitHandler(
      node_environment_->env(),
      [this](node::Environment* env, int exit_code) { OnScriptExit(exit_code); });
  StoreEntryScript(context, params.script_path);
  engine_environment_->AttachNode();
  return true;
}

void UtilityScriptService::OnScriptExit(int exit_code) {
  if (exited_)
    return;
  // Set before the stop below, so that a second exit report returns at once and the first code
  // stands.
  exited_ = true;
  // Nothing after process.exit() runs; the environment itself goes with the service.
  if (node_environment_)
    node::Stop(node_environment_->env());
  // The reason is unsigned: an exit code of -1 travels as 4294967295.
  receiver_.ResetWithReason(static_cast<uint32_t>(exit_code), std::string());
  End();
}

void UtilityScriptService::OnParentGone() {
  End();
}

void UtilityScriptService::End() {
  // Running the moved closure leaves ended_ empty, so an exit followed by the parent's loss ends
  // the service once.
  if (ended_)
    std::move(ended_).Run();
}

}  // namespace brindlex
