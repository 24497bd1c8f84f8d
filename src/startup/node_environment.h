// Node environments of the runtime: creating one for a script context (its arguments, flags,
// engine callbacks and the process object's fixed properties), loading it (the runtime's preload
// step, then the role's main script), and releasing it.
//
//   NodeEnvironmentHandle environment =
//       NodeEnvironmentCreateFor(integration, context, platform);   // empty when Node refused
//   integration->set_environment(environment.get());
//   LoadNodeEnvironment(integration, environment.get());
//   integration->PrepareEmbedThread();
//   integration->StartLoopPolling();
//
// Loading: Node prepares the thread for execution (process object, module loaders, preload
// modules), then the runtime's preload script runs, then the archive file system is installed
// (archive_file_system.h) and the preload modules that lie in archives are loaded
// (archive_preload_modules.h), then the role's main script: the built-in init script whose id
// NodeEnvironmentCreate put after the program in the argument list ("Node's main entry runs the
// script named by argument 1"), or, for the plain script runtime, Node's own choice of main
// script (a file, -e, the REPL, ...).
//
// Ownership: the handle owns the environment and what was made for it; releasing the last
// reference tears them down, on the context's thread, with the isolate entered (and locked where
// the role locks it). Threading: everything here runs on the thread that owns the context.
#ifndef SRC_STARTUP_NODE_ENVIRONMENT_H_
#define SRC_STARTUP_NODE_ENVIRONMENT_H_

#include <node.h>
#include <v8.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/callback.h"
#include "engine/content/content_switches.h"
#include "src/startup/node_integration.h"

namespace brindlex {

// The process type texts that scripts read from process.type. A renderer and a utility process
// are named by their process-type switch.
inline constexpr std::string_view kBrowserProcessTypeText = "browser";
inline constexpr std::string_view kRendererProcessTypeText = content::switches::kRendererProcess;
inline constexpr std::string_view kUtilityProcessTypeText = content::switches::kUtilityProcess;
inline constexpr std::string_view kWorkerProcessTypeText = "worker";

// Keys and names that the environment's scripts see.
inline constexpr std::string_view kProcessTypeKey = "type";
inline constexpr std::string_view kApplicationCodeLoadedMethod = "markAppLoaded";
inline constexpr std::string_view kEnvironmentLoadedEvent = "loaded";
inline constexpr std::string_view kResourcesRootKey = "resourcesRoot";
inline constexpr std::string_view kResourcesDirectoryName = "resources";
inline constexpr std::string_view kSubprocessPathKey = "subprocessPath";

// The main process's private globals: where the application may be found, and whether only the
// archive may be used (fuse 5).
inline constexpr std::string_view kApplicationSearchPathsKey = "appSearchPaths";
inline constexpr std::string_view kArchiveOnlySearchKey = "appSearchPathsArchivesOnly";
inline constexpr std::array<std::string_view, 3> kApplicationLocations = {"app.vesk", "app",
                                                                          "default_app.vesk"};

// The path key of the executable that child processes are started from: the running one.
inline constexpr int kPathKeyChildProcessExecutable = 4000;

// The context's embedder data slot that holds the environment's Node isolate data.
inline constexpr int kIsolateDataContextSlot = 3;

// Environment flags as the runtime computes them, in Node's numbering: default flags, no ESM
// loader registration, hidden console windows, no global module search paths; renderers and
// workers also without browser globals and without an inspector of their own; with fuse 3 off
// also without the debug signal handler (the next bit in Node's numbering, which Node 18 does not
// have yet).
inline constexpr uint64_t kNodeEnvironmentFlags =
    node::EnvironmentFlags::kDefaultFlags | node::EnvironmentFlags::kNoRegisterESMLoader |
    node::EnvironmentFlags::kHideConsoleWindows | node::EnvironmentFlags::kNoGlobalSearchPaths;
inline constexpr uint64_t kPageNodeEnvironmentFlags = kNodeEnvironmentFlags |
                                                      node::EnvironmentFlags::kNoBrowserGlobals |
                                                      node::EnvironmentFlags::kNoCreateInspector;
inline constexpr uint64_t kNoDebugSignalHandlerFlag = node::EnvironmentFlags::kNoCreateInspector
                                                      << 1;

// The flags of an environment of `kind`, given fuse 3.
uint64_t NodeEnvironmentFlagsFor(NodeIntegrationKind kind, bool fuse_check3);
// What Node 18 is given for those flags: it has no flag for the debug signal handler, which only
// environments that own the process's inspector start, so that ownership is left out instead.
// (Its flag against registering the ESM loader does not keep it from installing its module
// callbacks while it prepares an environment: the main and utility processes keep those, which is
// Node's loader as the runtime's dispatch would choose it there; a page environment gets the
// runtime's callbacks back right after the preparation.)
node::EnvironmentFlags::Flags ToNodeEnvironmentFlags(NodeIntegrationKind kind, uint64_t flags);

std::string_view ProcessTypeText(NodeIntegrationKind kind);
// "brindlex/" + the process type text + "/init": the role's built-in main script.
std::string InitScriptId(NodeIntegrationKind kind);

// One Node environment and what belongs to it.
class NodeEnvironment {
 public:
  // Takes `env` and `isolate_data`, which was made for `context` (NodeEnvironmentCreate does it).
  NodeEnvironment(NodeIntegrationKind kind,
                  v8::Local<v8::Context> context,
                  node::IsolateData* isolate_data,
                  node::Environment* env);
  NodeEnvironment(const NodeEnvironment&) = delete;
  NodeEnvironment& operator=(const NodeEnvironment&) = delete;
  // Clears the context's isolate-data slot, lets go of the context, frees the environment and
  // then its isolate data.
  ~NodeEnvironment();

  NodeIntegrationKind kind() const { return kind_; }
  node::Environment* env() const { return env_; }
  v8::Isolate* isolate() const { return isolate_; }
  node::IsolateData* isolate_data() const { return isolate_data_; }
  v8::Local<v8::Context> context() const { return context_.Get(isolate_); }

 private:
  const NodeIntegrationKind kind_;
  v8::Isolate* const isolate_;
  v8::Global<v8::Context> context_;
  node::IsolateData* const isolate_data_;
  node::Environment* const env_;
};

using NodeEnvironmentHandle = std::shared_ptr<NodeEnvironment>;

// Creates the environment of `integration`'s kind for `context`, with `arguments` (program first;
// the init script's id is inserted after it) and Node's runtime arguments `exec_arguments`. The
// main process's and a renderer's process object get kApplicationCodeLoadedMethod: it runs
// `on_application_code_loaded`, or else tells `integration`. Empty, with the reason logged, when
// Node cannot create the environment. `integration` must outlive the environment.
NodeEnvironmentHandle NodeEnvironmentCreate(NodeIntegration* integration,
                                            v8::Local<v8::Context> context,
                                            node::MultiIsolatePlatform* platform,
                                            std::vector<std::string> arguments,
                                            std::vector<std::string> exec_arguments,
                                            base::RepeatingClosure on_application_code_loaded = {});

// NodeEnvironmentCreate with the process's arguments as it received them (the argument store)
// and no runtime arguments.
NodeEnvironmentHandle NodeEnvironmentCreateFor(
    NodeIntegration* integration,
    v8::Local<v8::Context> context,
    node::MultiIsolatePlatform* platform,
    base::RepeatingClosure on_application_code_loaded = {});

// Loads the environment (preload, then the role's init script) and emits
// kEnvironmentLoadedEvent on its process object.
void LoadNodeEnvironment(NodeIntegration* integration, NodeEnvironment* environment);

// Loads `env` the runtime's way: NodePreload, InstallArchiveFileSystem,
// LoadDeferredPreloadModules, then the built-in script
// `main_script_id`, compiled with the parameters (process, require, primordials). The result is
// the main script's, empty when it threw (Node has reported the exception then).
v8::MaybeLocal<v8::Value> LoadEnvironmentWithPreload(node::Environment* env,
                                                     std::string_view main_script_id);

// The runtime's preload step, before any application script: kResourcesRootKey and
// kSubprocessPathKey on the process object, the runtime's and the web engine's versions in
// process.versions, then the built-in preload script with (process, require). A failing preload
// script is logged and loading goes on.
void NodePreload(v8::Local<v8::Context> context,
                 v8::Local<v8::Object> process,
                 v8::Local<v8::Function> require);

// Answers kPathKeyChildProcessExecutable from now on. Any thread; idempotent.
void RegisterNodePathProvider();

}  // namespace brindlex

#endif  // SRC_STARTUP_NODE_ENVIRONMENT_H_
