/*
 * Turns a V8 context into a Node environment for one of four process roles, runs it, and takes it
 * apart again. Creation makes the isolate data, then the environment, then adjusts the isolate and
 * the process object, and yields a shared handle or null. Loading is a separate, later step: Node
 * calls back into a lambda that runs the preload step, the archive support and the deferred
 * modules before the role's main script. The role selects flags, isolate settings and module
 * callbacks. The steps share state through the context: its embedder slot, private keys on the
 * global object, and the process object.
 */
#include "src/startup/node_environment.h"

#include <utility>

#include "engine/base/base_paths.h"
#include "engine/base/file_path.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/try_catch.h"
#include "src/bindings/script_function.h"
#include "src/startup/application_module_loader.h"
#include "src/startup/archive_file_system.h"
#include "src/startup/archive_preload_modules.h"
#include "src/startup/builtin_scripts.h"
#include "src/startup/command_line_arguments.h"
#include "src/startup/environment_process_bindings.h"
#include "src/startup/fuses.h"
#include "src/startup/node_isolate_callbacks.h"
#include "src/startup/runtime_version.h"

namespace brindlex {

namespace {

// Scripts and native code meet on these names by spelling alone, so the build stops when one
// changes length. The check is coarse: another word of the same length still compiles, and the
// scripts that use the name have to be matched by hand.
static_assert(kWorkerProcessTypeText.size() == 6);
static_assert(kProcessTypeKey.size() == 4);
static_assert(kApplicationCodeLoadedMethod.size() == 13);
static_assert(kEnvironmentLoadedEvent.size() == 6);
static_assert(kResourcesRootKey.size() == 13 && kResourcesDirectoryName.size() == 9);
static_assert(kSubprocessPathKey.size() == 14);
static_assert(kApplicationSearchPathsKey.size() == 14 && kArchiveOnlySearchKey.size() == 26);
static_assert(kApplicationLocations[1].size() == 3 && kApplicationLocations[2].size() == 16);
static_assert(kWebEngineVersionKey.size() == 6);

constexpr std::string_view kInitScriptPrefix = "brindlex/";
constexpr std::string_view kInitScriptSuffix = "/init";
static_assert(kInitScriptSuffix.size() == 5);

constexpr std::string_view kCreateEnvironmentFailed = "Failed to create the Node environment for ";
constexpr std::string_view kPreloadFailed = "The built-in preload script failed: ";

// Node's per-context exports (among them the primordials that Node's main scripts take), kept on
// the context's global object under this private key by this Node version.
constexpr std::string_view kNodePerContextExportsKey = "node:per_context_binding_exports";
constexpr std::string_view kPrimordialsKey = "primordials";

// Node's internal modules that the runtime's loading uses.
constexpr std::string_view kAsyncHooksModule = "internal/async_hooks";

// Splits the roles in two. Page kinds share their isolate with the web engine, so they keep its
// microtask policy, report errors through the runtime's listener and use the runtime's import
// callbacks; the other kinds get Node's behaviour and the application module. A new kind has to be
// placed on one side here.
bool IsPageKind(NodeIntegrationKind kind) {
  return kind == NodeIntegrationKind::kRenderer || kind == NodeIntegrationKind::kWebWorker;
}

v8::Local<v8::String> V8String(v8::Isolate* isolate, std::string_view text) {
  return v8_helpers::StringToV8(isolate, text);
}

// ForApi looks the key up by name in the isolate, so the same name gives the same key wherever it
// is asked for. Private::New would make a fresh key each time, and a value stored here could not
// be read elsewhere. Scripts cannot see or list private properties.
v8::Local<v8::Private> PrivateKey(v8::Isolate* isolate, std::string_view name) {
  return v8::Private::ForApi(isolate, V8String(isolate, name));
}

// A thrown exception and a refused definition both come back as false. NodeEnvironmentCreate
// treats that as fatal for the process type, while NodePreload ignores it and carries on without
// the property.
bool DefineReadOnly(v8::Local<v8::Context> context,
                    v8::Local<v8::Object> object,
                    std::string_view key,
                    v8::Local<v8::Value> value) {
  return object
      ->DefineOwnProperty(context, V8String(context->GetIsolate(), key), value, v8::ReadOnly)
      .FromMaybe(false);
}

// The main process's private globals: the candidate locations of the application and whether
// only its archive may be used.
void StoreApplicationSearchPaths(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  const bool archive_only = FuseCheck5();
  std::vector<v8::Local<v8::Value>> locations;
  for (const std::string_view location : kApplicationLocations) {
    locations.push_back(V8String(isolate, location));
    // The archive comes first in the list, so stopping after one entry leaves just "app.vesk";
    // with the fuse off, all three locations are stored in their order of declaration.
    if (archive_only)
      break;
  }
  v8::Local<v8::Object> global = context->Global();
  global
      ->SetPrivate(context, PrivateKey(isolate, kApplicationSearchPathsKey),
                   v8::Array::New(isolate, locations.data(), locations.size()))
      .Check();
  global
      ->SetPrivate(context, PrivateKey(isolate, kArchiveOnlySearchKey),
                   v8::Boolean::New(isolate, archive_only))
      .Check();
}

// Collects what SetIsolateUpForNode applies to the whole isolate, not to one context. The fatal
// error and code generation callbacks at the end are the same for all kinds; flags, microtask
// policy and the abort rule depend on the kind.
node::IsolateSettings IsolateSettingsFor(NodeIntegrationKind kind, v8::Isolate* isolate) {
  node::IsolateSettings settings;
  if (IsPageKind(kind)) {
    // The two SHOULD_NOT flags leave the web engine's promise rejection and stack trace callbacks
    // in place. MESSAGE_LISTENER_WITH_ERROR_LEVEL is absent because page kinds get
    // NodeErrorMessageListener instead; with both, an error would be reported by Node as well.
    settings.flags = node::DETAILED_SOURCE_POSITIONS_FOR_PROFILING |
                     node::SHOULD_NOT_SET_PROMISE_REJECTION_CALLBACK |
                     node::SHOULD_NOT_SET_PREPARE_STACK_TRACE_CALLBACK |
                     node::ALLOW_MODIFY_CODE_GENERATION_FROM_STRINGS_CALLBACK;
    // Passing the isolate's present policy back makes Node's setup leave it as it is. A fixed
    // value here would change when the page's own promise callbacks run.
    settings.policy = isolate->GetMicrotasksPolicy();
  } else {
    settings.flags = node::MESSAGE_LISTENER_WITH_ERROR_LEVEL |
                     node::DETAILED_SOURCE_POSITIONS_FOR_PROFILING |
                     node::ALLOW_MODIFY_CODE_GENERATION_FROM_STRINGS_CALLBACK;
    // Microtasks run only at explicit checkpoints here, which is what Node expects: it drains them
    // itself after its callbacks.
    settings.policy = v8::MicrotasksPolicy::kExplicit;
  }
  // An uncaught exception of the application is reported, not turned into an abort; a utility
  // process keeps Node's own rule.
  if (kind != NodeIntegrationKind::kUtility)
    settings.should_abort_on_uncaught_exception_callback = [](v8::Isolate*) { return false; };
  settings.fatal_error_callback = &NodeFatalErrorHandler;
  settings.allow_wasm_code_generation_callback = &AllowWasmCodeGeneration;
  settings.modify_code_generation_from_strings_callback = &ModifyCodeGenerationFromStrings;
  return settings;
}

// Every page environment of an isolate shares one listener: adding it again replaces it.
void AddErrorMessageListenerOnce(v8::Isolate* isolate) {
  // V8 calls a listener once for each time it was added, so without the removal a second
  // environment in the same isolate would make every error arrive twice.
  isolate->RemoveMessageListeners(&NodeErrorMessageListener);
  isolate->AddMessageListenerWithErrorLevel(&NodeErrorMessageListener, v8::Isolate::kMessageError);
}

void SetApplicationCodeLoadedMethod(v8::Local<v8::Context> context,
                                    v8::Local<v8::Object> process,
                                    NodeIntegration* integration,
                                    base::RepeatingClosure on_loaded) {
  // An empty closure means the caller has no wish of its own, and the call goes to the
  // integration. The bound pointer is used whenever a script calls the method, which is why the
  // integration has to outlive the environment.
  if (!on_loaded) {
    on_loaded = base::BindRepeating(&NodeIntegration::OnApplicationCodeLoaded, integration);
  }
  // The wrapper drops the script's arguments and can be called repeatedly, because one_time is
  // false. Unlike the process type, the property made from it is an ordinary data property that
  // scripts can overwrite.
  v8::Local<v8::Function> method = CreateScriptFunctionFromCallback(
      context->GetIsolate(),
      base::BindRepeating(
          [](const base::RepeatingClosure& on_loaded, v8_helpers::Arguments*) { on_loaded.Run(); },
          std::move(on_loaded)),
      /*one_time=*/false);
  process
      ->CreateDataProperty(context, V8String(context->GetIsolate(), kApplicationCodeLoadedMethod),
                           method)
      .Check();
}

// Empty when the private key is missing: GetPrivate then yields undefined, which is no object.
// RunMainScript takes the empty result as a sign that this Node version stores its exports
// differently.
v8::MaybeLocal<v8::Value> Primordials(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> exports;
  if (!context->Global()
           ->GetPrivate(context, PrivateKey(isolate, kNodePerContextExportsKey))
           .ToLocal(&exports) ||
      !exports->IsObject()) {
    return {};
  }
  return exports.As<v8::Object>()->Get(context, V8String(isolate, kPrimordialsKey));
}

// Node's internal require of the start callback, for one module.
v8::MaybeLocal<v8::Value> RequireInternal(v8::Local<v8::Context> context,
                                          v8::Local<v8::Function> require,
                                          std::string_view id) {
  v8::Local<v8::Value> argv[] = {V8String(context->GetIsolate(), id)};
  return require->Call(context, v8::Undefined(context->GetIsolate()), 1, argv);
}

// Compiles the built-in script as a function and calls it once. The order of the parameter names
// has to match the order of argv below, since the values are bound by position: process, require,
// primordials.
v8::MaybeLocal<v8::Value> RunMainScript(v8::Local<v8::Context> context,
                                        const node::StartExecutionCallbackInfo& info,
                                        std::string_view id) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Value> primordials;
  if (!Primordials(context).ToLocal(&primordials)) {
    LOG(ERROR) << "this Node version keeps its primordials elsewhere; cannot run " << id;
    return {};
  }
  v8::Local<v8::String> parameters[] = {V8String(isolate, "process"), V8String(isolate, "require"),
                                        V8String(isolate, "primordials")};
  v8::Local<v8::Function> main;
  // Compilation fails either because the id is unknown or because the script has an error. Only
  // the first is logged here; in the second case the exception is left for the caller.
  if (!CompileBuiltinScript(context, id, parameters).ToLocal(&main)) {
    LOG_IF(ERROR, !FindBuiltinScript(id)) << "no built-in script " << id;
    return {};
  }
  v8::Local<v8::Value> argv[] = {info.process_object, info.native_require, primordials};
  v8::Local<v8::Value> result;
  if (!main->Call(context, v8::Undefined(isolate), 3, argv).ToLocal(&result))
    return {};
  // Without Escape the result handle would die with this function's handle scope.
  return scope.Escape(result);
}

// Renderers and web workers leave Node's async context themselves after an uncaught error (the
// web engine reports those errors, not Node), with Node's own operations.
void KeepAsyncHooksForErrorListener(v8::Local<v8::Context> context,
                                    v8::Local<v8::Function> require) {
  // Catching here keeps a missing async_hooks module from ending the load: the failure is logged
  // and the caller goes on to the preload step.
  v8_helpers::TryCatch try_catch(context->GetIsolate());
  v8::Local<v8::Value> async_hooks;
  if (RequireInternal(context, require, kAsyncHooksModule).ToLocal(&async_hooks) &&
      async_hooks->IsObject()) {
    SetAsyncHooksForErrorListener(context, async_hooks.As<v8::Object>());
    return;
  }
  LOG(ERROR) << "Node's async hooks are not available: " << try_catch.GetExceptionText();
}

v8::MaybeLocal<v8::Value> LoadEnvironmentFor(node::Environment* env,
                                             std::string_view main_script_id,
                                             bool page_environment) {
  // The callback carries its own copy of the id, so it does not depend on the lifetime of the
  // string behind the caller's view. LoadNodeEnvironment, for instance, passes a temporary.
  const std::string id(main_script_id);
  return node::LoadEnvironment(
      env,
      [id, page_environment](
          const node::StartExecutionCallbackInfo& info) -> v8::MaybeLocal<v8::Value> {
        v8::Local<v8::Context> context = info.process_object->GetCreationContextChecked();
        if (page_environment) {
          KeepAsyncHooksForErrorListener(context, info.native_require);
          // This Node registers its own module callbacks while it prepares the environment,
          // whatever the environment's flags say; a page's are the runtime's. The main and
          // utility processes keep Node's: this Node has no loader of its own for a callback of
          // the runtime's to hand Node's contexts on to (docs/api/main-process.md).
          v8::Isolate* isolate = context->GetIsolate();
          isolate->SetHostImportModuleDynamicallyCallback(&ImportModuleDynamically);
          isolate->SetHostInitializeImportMetaObjectCallback(&InitializeImportMeta);
        }
        // The order matters. The preload step sets the process properties that later scripts may
        // read, and the archive file system has to be in place before LoadDeferredPreloadModules,
        // whose modules lie in archives. If one of those modules cannot be loaded, the callback
        // returns empty and the main script does not run.
        NodePreload(context, info.process_object, info.native_require);
        InstallArchiveFileSystem(context, info.process_object, info.native_require);
        // Pages and their workers reach the runtime through their preload instead.
        if (!page_environment)
          InstallApplicationModule(context, info.process_object, info.native_require);
        if (!LoadDeferredPreloadModules(context, info.native_require))
          return {};
        return RunMainScript(context, info, id);
      });
}

// Declines every other key by returning false, so that the path service can answer it elsewhere.
// The path is that of the running executable, as child processes start from the same binary.
bool ChildProcessExecutablePathProvider(int key, base::FilePath* result) {
  if (key != kPathKeyChildProcessExecutable)
    return false;
  return base::PathService::Get(base::FILE_EXE, result);
}

}  // namespace

// For the main process the sum is 169; with fuse 3 off, the bit worth 1024 is added and gives
// 1193. The result is in the runtime's numbering and has to go through ToNodeEnvironmentFlags
// before Node sees it.
uint64_t NodeEnvironmentFlagsFor(NodeIntegrationKind kind, bool fuse_check3) {
  uint64_t flags = IsPageKind(kind) ? kPageNodeEnvironmentFlags : kNodeEnvironmentFlags;
  if (!fuse_check3)
    flags |= kNoDebugSignalHandlerFlag;
  return flags;
}

// Traced for the main process with fuse 3 off: 1193 loses the 1024 bit and becomes 169. Its
// default bit, worth 1, is then exchanged for kOwnsProcessState, worth 2, which gives 170. Without
// the extra bit the flags pass through unchanged.
node::EnvironmentFlags::Flags ToNodeEnvironmentFlags(NodeIntegrationKind kind, uint64_t flags) {
  using node::EnvironmentFlags::kDefaultFlags;
  using node::EnvironmentFlags::kOwnsInspector;
  using node::EnvironmentFlags::kOwnsProcessState;
  uint64_t node_flags = flags & ~kNoDebugSignalHandlerFlag;
  if (flags & kNoDebugSignalHandlerFlag) {
    // kDefaultFlags stands for both ownerships; spell out the one that stays.
    if (node_flags & kDefaultFlags)
      node_flags = (node_flags & ~kDefaultFlags) | kOwnsProcessState;
    // Covers flags that name the inspector ownership directly instead of through kDefaultFlags.
    node_flags &= ~kOwnsInspector;
  }
  return static_cast<node::EnvironmentFlags::Flags>(node_flags);
}

// One text serves three uses: process.type, the middle of the init script's id, and the log
// message of a failed creation. Changing it for a kind therefore also changes which built-in
// script that kind runs.
std::string_view ProcessTypeText(NodeIntegrationKind kind) {
  switch (kind) {
    case NodeIntegrationKind::kMain:
      return kBrowserProcessTypeText;
    case NodeIntegrationKind::kRenderer:
      return kRendererProcessTypeText;
    case NodeIntegrationKind::kUtility:
      return kUtilityProcessTypeText;
    case NodeIntegrationKind::kWebWorker:
      return kWorkerProcessTypeText;
  }
  NOTREACHED();
  return {};
}

std::string InitScriptId(NodeIntegrationKind kind) {
  return std::string(kInitScriptPrefix) + std::string(ProcessTypeText(kind)) +
         std::string(kInitScriptSuffix);
}

NodeEnvironment::NodeEnvironment(NodeIntegrationKind kind,
                                 v8::Local<v8::Context> context,
                                 node::IsolateData* isolate_data,
                                 node::Environment* env)
    : kind_(kind),
      isolate_(context->GetIsolate()),
      context_(isolate_, context),
      isolate_data_(isolate_data),
      env_(env) {}

// Undoes creation in an order that leaves no pointer to freed data. The slot is cleared while the
// context can still be reached, and the isolate data goes last because the environment uses it
// until it is freed. The inner handle scope is needed since context() creates a local handle.
NodeEnvironment::~NodeEnvironment() {
  {
    v8::HandleScope handle_scope(isolate_);
    context()->SetAlignedPointerInEmbedderData(kIsolateDataContextSlot, nullptr);
  }
  context_.Reset();
  node::FreeEnvironment(env_);
  DetachEnvironmentProcessBindings(env_);
  node::FreeIsolateData(isolate_data_);
}

NodeEnvironmentHandle NodeEnvironmentCreate(NodeIntegration* integration,
                                            v8::Local<v8::Context> context,
                                            node::MultiIsolatePlatform* platform,
                                            std::vector<std::string> arguments,
                                            std::vector<std::string> exec_arguments,
                                            base::RepeatingClosure on_application_code_loaded) {
  const NodeIntegrationKind kind = integration->kind();
  v8::Isolate* isolate = context->GetIsolate();
  const std::string_view type = ProcessTypeText(kind);
  if (kind == NodeIntegrationKind::kMain)
    StoreApplicationSearchPaths(context);

  // Guarantees a first element, so that begin() + 1 is a valid place to insert. {"brindlex",
  // "entry.js"} for the main process becomes {"brindlex", "brindlex/browser/init", "entry.js"}.
  if (arguments.empty())
    arguments.emplace_back(kNodeProgramName);
  arguments.insert(arguments.begin() + 1, InitScriptId(kind));

  node::IsolateData* isolate_data =
      node::CreateIsolateData(isolate, integration->uv_loop(), platform);
  // Set before the environment is created, so code that runs in the context during creation can
  // already read it.
  context->SetAlignedPointerInEmbedderData(kIsolateDataContextSlot, isolate_data);

  const node::EnvironmentFlags::Flags flags =
      ToNodeEnvironmentFlags(kind, NodeEnvironmentFlagsFor(kind, FuseCheck3()));
  node::Environment* env = nullptr;
  {
    v8_helpers::TryCatch try_catch(isolate);
    env = node::CreateEnvironment(isolate_data, context, arguments, exec_arguments, flags);
    // A caught exception is only logged. Whether creation failed is decided below by the null
    // environment, after the try-catch scope has ended.
    if (try_catch.HasCaught()) {
      const std::string message = try_catch.GetExceptionMessage();
      LOG(ERROR) << kCreateEnvironmentFailed << type << (message.empty() ? "" : ": ") << message;
    }
  }
  // No handle owns the isolate data yet, so it is released by hand, and the slot is cleared first
  // so that the context does not keep a dangling pointer.
  if (!env) {
    context->SetAlignedPointerInEmbedderData(kIsolateDataContextSlot, nullptr);
    node::FreeIsolateData(isolate_data);
    return nullptr;
  }
  auto environment = std::make_shared<NodeEnvironment>(kind, context, isolate_data, env);

  if (IsPageKind(kind))
    AddErrorMessageListenerOnce(isolate);
  // The settings are computed at this point because for page kinds they include the isolate's
  // current microtask policy.
  node::SetIsolateUpForNode(isolate, IsolateSettingsFor(kind, isolate));

  v8::Local<v8::Value> process_value;
  // The condition also fills process_value. Everything below writes to this object, so its absence
  // ends the process instead of returning an empty handle.
  CHECK(context->Global()->Get(context, V8String(isolate, "process")).ToLocal(&process_value) &&
        process_value->IsObject())
      << "Node made an environment without a process object ";
  v8::Local<v8::Object> process = process_value.As<v8::Object>();
  CHECK(DefineReadOnly(context, process, kProcessTypeKey, V8String(isolate, type)));
  AttachEnvironmentProcessBindings(integration->uv_loop(), context, process);
  if (kind == NodeIntegrationKind::kMain || kind == NodeIntegrationKind::kRenderer) {
    SetApplicationCodeLoadedMethod(context, process, integration,
                                   std::move(on_application_code_loaded));
  }
  return environment;
}

NodeEnvironmentHandle NodeEnvironmentCreateFor(NodeIntegration* integration,
                                               v8::Local<v8::Context> context,
                                               node::MultiIsolatePlatform* platform,
                                               base::RepeatingClosure on_application_code_loaded) {
  return NodeEnvironmentCreate(integration, context, platform, GetCommandLineArguments(), {},
                               std::move(on_application_code_loaded));
}

// The outcome of the load is not examined, so the event is attempted even after an init script
// that failed. The process object and its emit are looked up afresh afterwards because scripts
// have run in between; if either is no longer usable, the event is silently dropped.
void LoadNodeEnvironment(NodeIntegration* integration, NodeEnvironment* environment) {
  v8::Isolate* isolate = environment->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = environment->context();
  LoadEnvironmentFor(environment->env(), InitScriptId(environment->kind()),
                     IsPageKind(environment->kind()));

  v8::Local<v8::Value> process;
  if (!context->Global()->Get(context, V8String(isolate, "process")).ToLocal(&process) ||
      !process->IsObject()) {
    return;
  }
  v8::Local<v8::Value> emit;
  if (!process.As<v8::Object>()->Get(context, V8String(isolate, "emit")).ToLocal(&emit) ||
      !emit->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> argv[] = {V8String(isolate, kEnvironmentLoadedEvent)};
  v8_helpers::TryCatch try_catch(isolate);
  // emit is called with process as receiver, because it finds its listeners through this. A
  // throwing listener is logged and does not reach the caller.
  if (emit.As<v8::Function>()->Call(context, process, 1, argv).IsEmpty() && try_catch.HasCaught())
    LOG(ERROR) << "a listener of the loaded event threw: " << try_catch.GetExceptionText();
}

// Takes the non-page path: Node's module callbacks stay, and the application module is installed.
v8::MaybeLocal<v8::Value> LoadEnvironmentWithPreload(node::Environment* env,
                                                     std::string_view main_script_id) {
  return LoadEnvironmentFor(env, main_script_id, /*page_environment=*/false);
}

void NodePreload(v8::Local<v8::Context> context,
                 v8::Local<v8::Object> process,
                 v8::Local<v8::Function> require) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope handle_scope(isolate);
  // Has to come before the lookup of kPathKeyChildProcessExecutable below, which would otherwise
  // find no provider and leave subprocessPath undefined.
  RegisterNodePathProvider();

  base::FilePath executable_dir;
  if (base::PathService::Get(base::DIR_EXE, &executable_dir)) {
    DefineReadOnly(context, process, kResourcesRootKey,
                   V8String(isolate, executable_dir.Append(kResourcesDirectoryName).value()));
  }
  base::FilePath child_executable;
  if (base::PathService::Get(kPathKeyChildProcessExecutable, &child_executable))
    DefineReadOnly(context, process, kSubprocessPathKey,
                   V8String(isolate, child_executable.value()));

  v8::Local<v8::Value> versions;
  if (process->Get(context, V8String(isolate, "versions")).ToLocal(&versions) &&
      versions->IsObject()) {
    DefineReadOnly(context, versions.As<v8::Object>(), kRuntimeVersionKey,
                   V8String(isolate, RuntimeVersion()));
    DefineReadOnly(context, versions.As<v8::Object>(), kWebEngineVersionKey,
                   V8String(isolate, WebEngineVersion()));
  }

  // Opened after the properties are set, so it covers just the preload script. An empty result
  // with nothing caught means there was no such script, hence the "not built in" text.
  v8_helpers::TryCatch try_catch(isolate);
  v8::Local<v8::String> parameters[] = {V8String(isolate, "process"), V8String(isolate, "require")};
  v8::Local<v8::Function> preload;
  v8::Local<v8::Value> argv[] = {process, require};
  if (!CompileBuiltinScript(context, kNodePreloadScriptId, parameters).ToLocal(&preload) ||
      preload->Call(context, v8::Undefined(isolate), 2, argv).IsEmpty()) {
    LOG(ERROR) << kPreloadFailed
               << (try_catch.HasCaught() ? try_catch.GetExceptionText() : "not built in");
  }
}

void RegisterNodePathProvider() {
  // The end of the key range is exclusive: 4000 to 4001 claims the single key 4000.
  base::PathService::RegisterProvider(&ChildProcessExecutablePathProvider,
                                      kPathKeyChildProcessExecutable,
                                      kPathKeyChildProcessExecutable + 1);
}

}  // namespace brindlex
