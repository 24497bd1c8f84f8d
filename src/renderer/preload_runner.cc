/*
 * Runs a page's preload script in a given context and reports what goes wrong. RunPreloadScript
 * first installs the page's messaging, then compiles the preload and the built-in runner script,
 * and calls the runner with the compiled preload, two native callbacks, Node's require if there is
 * one, and the path. Messaging and the linkedBinding callback both get module exports from
 * RendererModuleExports, whose cache in the context makes them share one messaging object. A
 * failure is caught and sent to the host as a console message, and does not propagate to the
 * caller.
 */
#include "src/renderer/preload_runner.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/content/renderer_interfaces.h"
#include "engine/renderer/render_frame.h"
#include "engine/renderer/render_thread.h"
#include "engine/v8/converter.h"
#include "engine/v8/try_catch.h"
#include "src/renderer/renderer_ipc_object.h"
#include "src/renderer/renderer_message_hook.h"
#include "src/startup/application_module_loader.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/builtin_scripts.h"

namespace brindlex {
namespace {

// The renderer's own modules that the build links: a page's context has no Node environment to
// hold the modules of every process.
std::vector<BuiltinModuleDefinition> RendererModules() {
  std::vector<BuiltinModuleDefinition> modules;
  for (const BuiltinModuleDefinition& module : BuiltinModulesForThisProcess()) {
    const auto renderer = RendererBuiltinModules();
    const bool is_renderer_module =
        std::any_of(renderer.begin(), renderer.end(), [&](const BuiltinModuleDefinition& entry) {
          return std::string_view(entry.name) == module.name;
        });
    // Keeps the modules of this process whose name is also in the renderer's list. One without an
    // initialize function is left out, because RendererModuleExports calls it unchecked.
    if (module.initialize && is_renderer_module)
      modules.push_back(module);
  }
  return modules;
}

// The exports of the renderer module `name` in `context`, made the first time the context asks
// for them and kept on its global, so that the page-side messaging and the preload's `brindlex`
// module share one messaging object. Empty for a module the renderer does not have.
v8::MaybeLocal<v8::Object> RendererModuleExports(v8::Local<v8::Context> context,
                                                 const std::string& name) {
  v8::Isolate* isolate = context->GetIsolate();
  // ForApi gives the same private symbol for the same name on every call, so later calls find the
  // cache again, while ordinary property lookups by page scripts do not see it.
  v8::Local<v8::Private> cache_key =
      v8::Private::ForApi(isolate, v8_helpers::StringToV8(isolate, kModuleCacheKeyName));
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> cache_value;
  if (!global->GetPrivate(context, cache_key).ToLocal(&cache_value))
    return {};
  if (!cache_value->IsObject()) {
    cache_value = v8::Object::New(isolate);
    if (global->SetPrivate(context, cache_key, cache_value).IsNothing())
      return {};
  }
  v8::Local<v8::Object> cache = cache_value.As<v8::Object>();
  v8::Local<v8::String> key = v8_helpers::StringToV8(isolate, name);
  v8::Local<v8::Value> cached;
  // Own properties only: the cache is a plain object, and a name such as "constructor" would
  // otherwise find the function inherited from Object.prototype and pass for a cached module.
  if (cache->HasOwnProperty(context, key).FromMaybe(false) &&
      cache->Get(context, key).ToLocal(&cached) && cached->IsObject()) {
    return cached.As<v8::Object>();
  }
  for (const BuiltinModuleDefinition& module : RendererModules()) {
    if (module.name != name)
      continue;
    v8::Local<v8::Object> exports = v8::Object::New(isolate);
    v8::Local<v8::Object> module_object = v8::Object::New(isolate);
    module_object->CreateDataProperty(context, v8_helpers::StringToV8(isolate, "exports"), exports)
        .Check();
    // The module fills `exports` in place. That object is what gets cached and returned; the
    // exports property of module_object is not read back, so a replacement put there has no
    // effect.
    module.initialize(exports, module_object, context, nullptr);
    if (cache->Set(context, key, exports).IsNothing())
      return {};
    return exports;
  }
  return {};
}

// linkedBinding(name): the exports object of the renderer module `name` in the calling context.
void LinkedBinding(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::string name;
  if (!v8_helpers::ConvertFromV8(isolate, info[0], &name)) {
    isolate->ThrowException(v8::Exception::TypeError(
        v8_helpers::StringToV8(isolate, "The \"name\" argument must be a string")));
    return;
  }
  v8::Local<v8::Object> exports;
  if (RendererModuleExports(context, name).ToLocal(&exports)) {
    info.GetReturnValue().Set(exports);
    return;
  }
  // While execution is being terminated, an empty result says nothing about the name, and no new
  // exception is thrown.
  if (!isolate->IsExecutionTerminating())
    isolate->ThrowException(
        v8::Exception::Error(v8_helpers::StringToV8(isolate, "No such binding: " + name)));
}

// The page-side messaging of `context` (src/lib/renderer/page_messaging.js): the context's
// messaging object gets its listener methods, and the main process's messages go to them.
bool InstallPageMessaging(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> exports;
  v8::Local<v8::Value> ipc;
  if (!RendererModuleExports(context, kRendererIpcModuleName).ToLocal(&exports) ||
      !exports->Get(context, v8_helpers::StringToV8(isolate, kIpcExportKey)).ToLocal(&ipc) ||
      !ipc->IsObject()) {
    return false;
  }
  v8::Local<v8::String> parameters[] = {v8_helpers::StringToV8(isolate, kIpcExportKey)};
  v8::Local<v8::Function> script;
  v8::Local<v8::Value> hook;
  // The built-in script takes the messaging object as its one parameter and returns the hook for
  // incoming messages. If a step fails, or the result is not an object, the function returns false
  // and no hook is set.
  if (!CompileBuiltinScript(context, kPageMessagingScriptId, parameters).ToLocal(&script) ||
      !script->Call(context, v8::Undefined(isolate), 1, &ipc).ToLocal(&hook) || !hook->IsObject()) {
    return false;
  }
  SetMessageHook(context, hook.As<v8::Object>());
  return true;
}

// installApplicationModule(process, require), with the renderer's modules as members.
void InstallRendererApplicationModule(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (!info[0]->IsObject() || !info[1]->IsFunction())
    return;
  std::vector<std::string> names;
  for (const BuiltinModuleDefinition& module : RendererModules())
    names.emplace_back(module.name);
  InstallApplicationModule(info.GetIsolate()->GetCurrentContext(), info[0].As<v8::Object>(),
                           info[1].As<v8::Function>(), names);
}

void ReportPreloadFailure(content::RenderFrame* frame,
                          const std::string& path,
                          const std::string& reason) {
  // For an unreadable /app/preload.js the text is "Unable to load preload script:
  // /app/preload.js", a line break, then "Error: the file could not be read".
  content::mojom::ConsoleMessage message;
  message.level = content::mojom::kConsoleLevelError;
  message.message = base::UTF8ToUTF16(std::string(kPreloadFailedMessage) + path + "\n" + reason);
  message.source = base::UTF8ToUTF16(path);
  content::RenderThread::Get()->host()->AddConsoleMessage(frame->routing_id(), message);
}

// Compiles the source as the body of a function with the parameters require, module and exports,
// so its top-level declarations stay local to that function. Nothing runs yet. A syntax error
// gives an empty result and is left to the caller's TryCatch; the origin makes stack traces name
// the preload's path.
v8::MaybeLocal<v8::Function> CompilePreload(v8::Local<v8::Context> context,
                                            const std::string& path,
                                            const std::string& source) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::String> parameters[] = {v8_helpers::StringToV8(isolate, "require"),
                                        v8_helpers::StringToV8(isolate, "module"),
                                        v8_helpers::StringToV8(isolate, "exports")};
  v8::ScriptOrigin origin(isolate, v8_helpers::StringToV8(isolate, path));
  v8::ScriptCompiler::Source script_source(v8_helpers::StringToV8(isolate, source), origin);
  return v8::ScriptCompiler::CompileFunction(context, &script_source, std::size(parameters),
                                             parameters, 0, nullptr);
}

}  // namespace

void RunPreloadScript(content::RenderFrame* frame,
                      v8::Local<v8::Context> context,
                      v8::Local<v8::Function> node_require) {
  const content::WebPreferences& prefs = frame->GetWebPreferences();
  const std::string& path = prefs.preload_script_path;
  if (path.empty())
    return;
  // The main process read the file: the renderer may be sandboxed.
  const std::string& source = prefs.preload_script_source;
  // A flag of its own, not a test for empty source: an empty file that was read is a valid preload
  // and goes on to run.
  if (!prefs.preload_script_read) {
    ReportPreloadFailure(frame, path, "Error: the file could not be read");
    return;
  }
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(context);
  v8_helpers::TryCatch try_catch(isolate);
  // Installed first, so that the preload can use messaging from its first statement. This step can
  // fail without an exception, hence the fallback text.
  if (!InstallPageMessaging(context)) {
    ReportPreloadFailure(
        frame, path,
        try_catch.HasCaught() ? try_catch.GetStackTrace() : "Error: the page has no messaging");
    return;
  }
  v8::Local<v8::String> parameters[] = {v8_helpers::StringToV8(isolate, "linkedBinding"),
                                        v8_helpers::StringToV8(isolate, "installApplicationModule"),
                                        v8_helpers::StringToV8(isolate, "preload"),
                                        v8_helpers::StringToV8(isolate, "nodeRequire"),
                                        v8_helpers::StringToV8(isolate, "preloadPath")};
  v8::Local<v8::Function> preload;
  v8::Local<v8::Function> runner;
  // The preload is compiled first: if that fails, the runner is not compiled, and none of the
  // preload has run.
  if (!CompilePreload(context, path, source).ToLocal(&preload) ||
      !CompileBuiltinScript(context, kPreloadRunnerScriptId, parameters).ToLocal(&runner)) {
    ReportPreloadFailure(frame, path, try_catch.GetStackTrace());
    return;
  }
  // Same order as `parameters` above, since the runner receives these by position. Without a Node
  // require, nodeRequire is undefined.
  v8::Local<v8::Value> arguments[] = {
      v8::Function::New(context, &LinkedBinding).ToLocalChecked(),
      v8::Function::New(context, &InstallRendererApplicationModule).ToLocalChecked(), preload,
      node_require.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>()
                             : node_require.As<v8::Value>(),
      v8_helpers::StringToV8(isolate, path)};
  // An empty result means the runner did not finish, as when the preload's exception passes
  // through it. What the preload did before that stays in the context.
  if (runner->Call(context, v8::Undefined(isolate), std::size(arguments), arguments).IsEmpty())
    ReportPreloadFailure(frame, path, try_catch.GetStackTrace());
}

}  // namespace brindlex
