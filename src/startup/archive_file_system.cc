/*
 * Installs the archive file system by running a built-in script with the process object and
 * require. C++ code calls InstallArchiveFileSystem() directly, while script goes through the
 * `install` function that InitializeArchiveWorkerModule() puts on a module's exports and that ends
 * in the same call.
 */
#include "src/startup/archive_file_system.h"

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "engine/v8/try_catch.h"
#include "src/startup/builtin_scripts.h"

namespace brindlex {

namespace {
constexpr std::string_view kInstallFailed = "The archive file system script failed: ";
}  // namespace

void InstallArchiveFileSystem(v8::Local<v8::Context> context,
                              v8::Local<v8::Object> process,
                              v8::Local<v8::Function> require) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8_helpers::TryCatch try_catch(isolate);
  v8::Local<v8::String> parameters[] = {v8_helpers::StringToV8(isolate, "process"),
                                        v8_helpers::StringToV8(isolate, "require")};
  v8::Local<v8::Value> argv[] = {process, require};
  v8::Local<v8::Function> script;
  // Either step can fail. With no exception caught, the log says "not built in" in place of a
  // stack trace.
  if (!CompileBuiltinScript(context, kArchiveFileSystemScriptId, parameters).ToLocal(&script) ||
      script->Call(context, v8::Undefined(isolate), 2, argv).IsEmpty()) {
    LOG(ERROR) << kInstallFailed
               << (try_catch.HasCaught() ? try_catch.GetStackTrace() : "not built in");
  }
}

void InitializeArchiveWorkerModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  // Captures nothing, because V8 takes a plain function pointer here; the isolate and context are
  // therefore fetched anew at each call.
  auto install = [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    // The casts below do not convert, so the types are checked first. A missing argument reads as
    // undefined, so install() without arguments throws the TypeError too.
    if (!info[0]->IsObject() || !info[1]->IsFunction()) {
      isolate->ThrowException(v8::Exception::TypeError(
          v8_helpers::StringToV8(isolate, "install(process, require) needs both")));
      return;
    }
    // A failing script is only logged, so the JavaScript caller gets undefined either way.
    InstallArchiveFileSystem(isolate->GetCurrentContext(), info[0].As<v8::Object>(),
                             info[1].As<v8::Function>());
  };
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, "install"),
                           v8::Function::New(context, install).ToLocalChecked())
      .Check();
}

}  // namespace brindlex
