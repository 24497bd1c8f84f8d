/*
 * Runs built-in scripts, emits process warnings and moves files to the trash on behalf of native
 * callers. The script paths catch exceptions locally: a failed built-in is logged and gives an
 * empty result, while a failed warning is dropped without a log line. The two warning functions
 * that take no context find the current one, check its environment and pass on to the one that
 * does. A trash move travels as one shared TrashMove from the calling sequence to a pool worker
 * and back, or straight back when no worker takes it.
 */
#include "src/startup/script_runtime_utilities.h"

#include <memory>
#include <utility>

#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/thread_pool.h"
#include "engine/v8/converter.h"
#include "src/startup/builtin_scripts.h"

namespace brindlex {

namespace {

// These pin the lengths of the log texts and the method name, so an accidental edit stops the
// build; the separator, for instance, is a hyphen with a space on each side, 3 characters.
static_assert(kBuiltinScriptFailedLeadIn.size() == 42);
static_assert(kBuiltinScriptFailedSeparator.size() == 3);
static_assert(kUnknownScriptError.size() == 16);
static_assert(kScriptExecutionTerminated.size() == 36 &&
              kScriptExecutionTerminated.ends_with("ated"));
static_assert(kEmitWarningMethod.size() == 11);

// Picks the most specific text available: the exception's own message first, then the termination
// text, then the generic one. A message that cannot be converted falls through to the later
// choices.
std::string FailureMessage(v8::Isolate* isolate, const v8::TryCatch& try_catch) {
  if (v8::Local<v8::Message> message = try_catch.Message(); !message.IsEmpty()) {
    std::string text;
    if (v8_helpers::ConvertFromV8(isolate, message->Get(), &text))
      return text;
  }
  if (try_catch.HasTerminated() || isolate->IsExecutionTerminating())
    return std::string(kScriptExecutionTerminated);
  return std::string(kUnknownScriptError);
}

v8::Local<v8::String> ToV8(v8::Isolate* isolate, const std::string& text) {
  return v8_helpers::StringToV8(isolate, text);
}

// One trash move: the path in, the outcome out, and the callback that reports it on the calling
// sequence.
struct TrashMove {
  base::FilePath path;
  bool success = false;
  std::string error;
  MoveToTrashCallback callback;
  // Taken on the calling sequence at the start, because the worker that finishes the move runs
  // elsewhere and needs to know where to reply.
  std::shared_ptr<base::SequencedTaskRunner> reply_runner;
};

void ReportTrashMove(std::shared_ptr<TrashMove> move) {
  if (move->callback)
    std::move(move->callback).Run(move->success, move->error);
}

void RunTrashMove(std::shared_ptr<TrashMove> move) {
  move->success = PlatformMoveToTrash(move->path, &move->error);
  // The platform may have written to the error text before succeeding; a successful callback gets
  // an empty one.
  if (move->success)
    move->error.clear();
  // The local copy keeps the runner alive during PostTask. The posted task owns the move, and
  // could finish and destroy it on the other sequence before PostTask returns here.
  std::shared_ptr<base::SequencedTaskRunner> reply_runner = move->reply_runner;
  reply_runner->PostTask(FROM_HERE, base::BindOnce(&ReportTrashMove, std::move(move)));
}

}  // namespace

v8::MaybeLocal<v8::Value> CompileAndCallBuiltin(v8::Local<v8::Context> context,
                                                std::string_view id,
                                                std::vector<v8::Local<v8::String>> parameters,
                                                std::vector<v8::Local<v8::Value>> arguments,
                                                node::Environment* env) {
  (void)env;  // The runtime's scripts compile the same way in every environment.
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  // Declared before compiling so that it covers both the compilation and the call.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Function> function;
  v8::Local<v8::Value> result;
  if (CompileBuiltinScript(context, id, parameters).ToLocal(&function)) {
    if (function
            ->Call(context, v8::Undefined(isolate), static_cast<int>(arguments.size()),
                   arguments.data())
            .ToLocal(&result)) {
      return scope.Escape(result);
    }
  }
  // An empty result without an exception, as for an id that is not built in, is not logged.
  if (try_catch.HasCaught() || try_catch.HasTerminated()) {
    LOG(ERROR) << kBuiltinScriptFailedLeadIn << id << kBuiltinScriptFailedSeparator
               << FailureMessage(isolate, try_catch);
  }
  return {};
}

// Opens no TryCatch: if a getter for process throws, the result is empty and the exception is left
// to the caller's handler.
v8::Local<v8::Object> ProcessObjectOf(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> process;
  if (!context->Global()
           ->Get(context, v8_helpers::StringToV8(isolate, "process"))
           .ToLocal(&process) ||
      !process->IsObject()) {
    return {};
  }
  return process.As<v8::Object>();
}

void EmitProcessWarning(v8::Local<v8::Context> context,
                        const std::string& message,
                        const std::string& type) {
  v8::Isolate* isolate = context->GetIsolate();
  // Script cannot run while the isolate is terminating, so the warning is given up before any
  // property is read.
  if (isolate->IsExecutionTerminating())
    return;
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  // Covers the property reads as well as the call, so a throwing getter on the global or on
  // process is also kept from the native caller.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> process = ProcessObjectOf(context);
  v8::Local<v8::Value> method;
  if (process.IsEmpty() ||
      !process->Get(context, v8_helpers::StringToV8(isolate, kEmitWarningMethod))
           .ToLocal(&method) ||
      !method->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> argv[] = {ToV8(isolate, message), ToV8(isolate, type), ToV8(isolate, "")};
  // A listener that throws is the application's; the native caller goes on.
  v8::Local<v8::Value> ignored;
  // The process object is passed as the receiver, as in a script's own process.emitWarning call.
  if (!method.As<v8::Function>()->Call(context, process, 3, argv).ToLocal(&ignored))
    return;
}

void EmitProcessWarning(node::Environment* env,
                        const std::string& message,
                        const std::string& type) {
  v8::Isolate* isolate = v8::Isolate::TryGetCurrent();
  if (!env || !isolate || !isolate->InContext())
    return;
  // GetCurrentContext creates a local handle, so a scope has to be open first; the native caller
  // may have none.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (node::GetCurrentEnvironment(context) == env)
    EmitProcessWarning(context, message, type);
}

void EmitProcessWarningInCurrentEnvironment(const std::string& message, const std::string& type) {
  v8::Isolate* isolate = v8::Isolate::TryGetCurrent();
  if (!isolate || !isolate->InContext())
    return;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // A context that belongs to no Node environment gives null here, and the warning is dropped.
  if (node::GetCurrentEnvironment(context))
    EmitProcessWarning(context, message, type);
}

void MoveToTrashAsync(const base::FilePath& path, MoveToTrashCallback callback) {
  // Shared because the pool task is bound to a copy of this pointer: if the post is refused, the
  // path, callback and runner are still held here for the failure reply.
  auto move = std::make_shared<TrashMove>();
  move->path = path;
  move->callback = std::move(callback);
  move->reply_runner = base::SequencedTaskRunner::GetCurrentDefault();
  // Moving to the trash blocks on the file system: a worker of the pool does it.
  if (base::ThreadPoolInstance::Get() &&
      base::ThreadPool::PostTask(FROM_HERE, base::BindOnce(&RunTrashMove, move))) {
    return;
  }
  // The success flag is still false from its initializer. The reply is posted rather than run
  // directly, so the callback never runs inside this call.
  move->error = std::string(kTrashTaskRefusedError);
  move->reply_runner->PostTask(FROM_HERE, base::BindOnce(&ReportTrashMove, std::move(move)));
}

}  // namespace brindlex
