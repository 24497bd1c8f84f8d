/*
 * Connects four script functions to the engine's tracing controller; they answer with promises,
 * except that a bad start configuration throws. Stopping settles on an output path, making a
 * temporary file when none is given, and hands the controller a file endpoint whose callback
 * settles the promise. The recording state lives in the controller, so a stop asks it whether
 * anything is being recorded. Promises are moved into the callbacks, directly or behind a shared
 * pointer, so their handles are taken beforehand.
 */
#include "src/api/tracing_module.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files.h"
#include "engine/base/thread_pool.h"
#include "engine/base/trace_log.h"
#include "engine/content/tracing_controller.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/bindings/promise_resolvers.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/value_converter.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

namespace {

using base::trace_event::TraceConfig;
using content::TracingController;

// The set is already sorted and free of duplicates, and the list keeps that order. The handle must
// be taken before the promise is moved into the callback.
v8::Local<v8::Value> TracingGetCategories(v8::Isolate* isolate) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  TracingController::GetInstance()->GetCategories(base::BindOnce(
      [](ScriptPromise promise, const std::set<std::string>& categories) {
        ResolvePromiseWithStringList(
            promise, std::vector<std::string>(categories.begin(), categories.end()));
      },
      std::move(promise)));
  return handle;
}

// The configuration of the first argument; throws the type error naming what does not parse.
std::optional<TraceConfig> TraceConfigFromArgument(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> value = args->PeekNext();
  // Peeking leaves the cursor in place until the value is known to be an object. Each empty result
  // of this method comes with a type error already thrown, so the caller simply returns.
  if (value.IsEmpty() || !value->IsObject()) {
    args->ThrowTypeError("The trace configuration must be an object");
    return std::nullopt;
  }
  args->Skip();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Value> filter;
  v8::Local<v8::Value> options;
  std::string error;
  // Two shapes are accepted: when both keys hold strings they are parsed as a pair, otherwise the
  // whole object is read as a dictionary. An object with a string filter but no options string
  // therefore takes the second path.
  if (object->Get(context, v8_helpers::StringToV8(isolate, kCategoryFilterKey)).ToLocal(&filter) &&
      object->Get(context, v8_helpers::StringToV8(isolate, kTraceOptionsKey)).ToLocal(&options) &&
      filter->IsString() && options->IsString()) {
    std::string filter_text;
    std::string options_text;
    v8_helpers::ConvertFromV8(isolate, filter, &filter_text);
    v8_helpers::ConvertFromV8(isolate, options, &options_text);
    std::optional<TraceConfig> config =
        TraceConfig::FromFilterAndOptions(filter_text, options_text, &error);
    if (!config) {
      args->ThrowTypeError(std::string(kCategoryFilterKey) + " \"" + filter_text + "\" or " +
                           std::string(kTraceOptionsKey) + " does not parse: " + error);
    }
    return config;
  }
  base::Value::Dict dict;
  if (!ScriptToNativeDictionary(isolate, value, &dict)) {
    args->ThrowTypeError("The trace configuration cannot be converted");
    return std::nullopt;
  }
  std::optional<TraceConfig> config = TraceConfig::FromDict(dict, &error);
  if (!config)
    args->ThrowTypeError("The trace configuration does not parse: " + error);
  return config;
}

// Answers through the cursor, so that a refused configuration leaves its type error pending.
void TracingStartRecording(v8_helpers::Arguments* args) {
  std::optional<TraceConfig> config = TraceConfigFromArgument(args);
  if (!config)
    return;
  v8::Isolate* isolate = args->isolate();
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  auto shared = std::make_shared<ScriptPromise>(std::move(promise));
  const bool accepted = TracingController::GetInstance()->StartTracing(
      *config, base::BindOnce(
                   [](std::shared_ptr<ScriptPromise> promise) {
                     ScriptPromise::ResolveEmptyOnMainThread(std::move(*promise));
                   },
                   shared));
  // A refused start is no error for the script: it gets a promise that is already resolved, and
  // the handle made above is not returned.
  if (!accepted) {
    args->Return(ResolvedEmptyPromise(isolate));
    return;
  }
  args->Return(handle);
}

// Common end of a stop: an error rejects with its text and the path is ignored; without one the
// promise resolves with the path.
void TracingStopResultSettle(ScriptPromise promise,
                             const base::FilePath& path,
                             std::optional<std::string> error) {
  if (error) {
    ScopedIsolateLock lock(promise.isolate());
    promise.RejectWithMessage(*error);
    return;
  }
  ResolvePromiseWithString(promise, path.value());
}

// The path is empty when the temporary file could not be made. The recording check comes first, so
// with nothing being recorded the script hears that error even if the path is missing too.
void TracingStopToFile(ScriptPromise promise, std::optional<base::FilePath> path) {
  TracingController* controller = TracingController::GetInstance();
  if (!controller->IsTracing()) {
    TracingStopResultSettle(std::move(promise), base::FilePath(), std::string(kNotRecordingError));
    return;
  }
  if (!path) {
    TracingStopResultSettle(std::move(promise), base::FilePath(), std::string(kNoOutputFileError));
    return;
  }
  // Shared because two places may need it: the endpoint's callback, which reports whether the file
  // was written, and the branch below for a refused stop.
  auto shared = std::make_shared<ScriptPromise>(std::move(promise));
  std::unique_ptr<TracingController::TraceDataEndpoint> endpoint =
      TracingController::CreateFileEndpoint(
          *path, base::BindOnce(
                     [](std::shared_ptr<ScriptPromise> promise, base::FilePath path, bool written) {
                       TracingStopResultSettle(
                           std::move(*promise), path,
                           written ? std::nullopt
                                   : std::optional<std::string>(
                                         std::string(kTraceFileNotWrittenError) + path.value()));
                     },
                     shared, *path));
  if (!controller->StopTracing(std::move(endpoint)))
    TracingStopResultSettle(std::move(*shared), *path, std::string(kStopRefusedError));
}

// A non-empty string is used as the path. Null, no argument, an empty string or a value of another
// type leaves the path empty, which leads to a temporary file.
v8::Local<v8::Value> TracingStopRecording(v8_helpers::Arguments* args) {
  ScriptPromise promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  base::FilePath path;
  v8::Local<v8::Value> next = args->PeekNext();
  if (!next.IsEmpty() && (next->IsNull() || next->IsString()) &&
      (next->IsNull() || v8_helpers::ConvertFromV8(args->isolate(), next, &path))) {
    args->Skip();
  }
  if (!path.empty()) {
    TracingStopToFile(std::move(promise), path);
    return handle;
  }
  // Filled by the pool task and read by the reply that follows it; it stays empty when the file
  // cannot be created. The controller is asked to stop only in the reply, so a recording goes on
  // until then.
  auto temp_file = std::make_shared<std::optional<base::FilePath>>();
  auto shared = std::make_shared<ScriptPromise>(std::move(promise));
  base::ThreadPool::PostTaskAndReply(
      FROM_HERE,
      base::BindOnce(
          [](std::shared_ptr<std::optional<base::FilePath>> temp_file) {
            base::FilePath made;
            if (base::CreateTemporaryFile(&made))
              *temp_file = made;
          },
          temp_file),
      base::BindOnce(
          [](std::shared_ptr<ScriptPromise> promise,
             std::shared_ptr<std::optional<base::FilePath>> temp_file) {
            TracingStopToFile(std::move(*promise), *temp_file);
          },
          shared, temp_file));
  return handle;
}

v8::Local<v8::Value> TracingGetBufferUsage(v8::Isolate* isolate) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  TracingController::GetInstance()->GetTraceBufferUsage(base::BindOnce(
      [](ScriptPromise promise, float percentage, size_t count) {
        // The callback may run outside any script call, so it enters the isolate, a handle scope
        // and the promise's context before making an object. The context handle needs the scope,
        // and the scope needs the lock, which fixes the order.
        ScopedIsolateLock lock(promise.isolate());
        v8::HandleScope handle_scope(promise.isolate());
        v8::Context::Scope context_scope(promise.GetContext());
        ScriptDictionary usage = ScriptDictionary::CreateEmpty(promise.isolate());
        usage.Set(kBufferPercentageKey, static_cast<double>(percentage));
        usage.Set(kBufferValueKey, static_cast<double>(count));
        ResolvePromiseWithDictionary(promise, usage);
      },
      std::move(promise)));
  return handle;
}

}  // namespace

// The chain below stops at the first failure: if the third function is refused, the first two stay
// on the exports object and the fourth is not tried.
void InitializeTracingModule(v8::Local<v8::Object> exports,
                             v8::Local<v8::Value> module,
                             v8::Local<v8::Context> context,
                             void* priv) {
  const v8_helpers::Dictionary target(context->GetIsolate(), exports);
  // A setter of the script's on the prototype chain may refuse a function: its exception stays
  // pending and reaches the script that loads the module, and the other functions are left out.
  SetScriptMethod(target, kGetCategoriesFunction, &TracingGetCategories) &&
      SetScriptMethod(target, kStartRecordingFunction, &TracingStartRecording) &&
      SetScriptMethod(target, kStopRecordingFunction, &TracingStopRecording) &&
      SetScriptMethod(target, kGetBufferUsageFunction, &TracingGetBufferUsage);
}

void RegisterTracingModule() {
  ProvideBuiltinModule(kTracingModuleName, &InitializeTracingModule);
}

}  // namespace brindlex
