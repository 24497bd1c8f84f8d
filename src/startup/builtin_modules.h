// The runtime's built-in binding modules: native modules that the runtime's scripts load by name
// with process._linkedBinding(name).
//
// RegisterBuiltinModules() links the records of the process's role into Node's process-wide list
// of linked modules, in a fixed order: the main process's modules, then those of every process,
// then the renderer's, then the utility process's. Node reads that list when it initialises the
// process, so registration must come first (the role's per-process set-up and NodeMain do it in
// that order); a module registered later is not found. Loading a module runs its initialiser with
// (exports, module, context) once per environment.
//
// An entry without an initialiser is left out of the registration until the module's author fills
// it in (TODO: most modules of the tables, with the script API objects they stand for).
//
// Threading: primary thread, during start-up, before Node's per-process initialisation.
#ifndef SRC_STARTUP_BUILTIN_MODULES_H_
#define SRC_STARTUP_BUILTIN_MODULES_H_

#include <node.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brindlex {

// The common module whose exports stay empty.
inline constexpr char kReservedModuleName[] = "brindlex_reserved";

struct BuiltinModuleDefinition {
  // The name scripts load the module by; process-lifetime text.
  const char* name;
  // Null while the module is not part of the build yet.
  node::addon_context_register_func initialize;
};

// The tables, in registration order.
std::span<const BuiltinModuleDefinition> MainProcessBuiltinModules();
std::span<const BuiltinModuleDefinition> CommonBuiltinModules();
std::span<const BuiltinModuleDefinition> RendererBuiltinModules();
std::span<const BuiltinModuleDefinition> UtilityBuiltinModules();

// The definitions of the tables for this process's role, in registration order, those without an
// initialiser included.
std::vector<BuiltinModuleDefinition> BuiltinModulesForThisProcess();

// The names of the linked modules of this process that applications reach through the
// `brindlex` module (application_module_loader.h): every module of BuiltinModulesForThisProcess()
// with an initialiser, in registration order, but those the runtime's own scripts use (the emitter
// prototype, the archive, the build features, the script utilities, the guest manager and the
// reserved module).
std::vector<std::string> ApplicationModuleNames();

// Links every module of BuiltinModulesForThisProcess() that has an initialiser. Once per process:
// later calls do nothing.
void RegisterBuiltinModules();

// The application module of the main process; its initialiser belongs to a folder above this one,
// which provides it (ProvideBuiltinModule) before the registration.
inline constexpr char kApplicationModuleName[] = "brindlex_application";
// The message-port module of the main process, provided likewise.
inline constexpr char kMessagePortModuleName[] = "brindlex_message_port";
inline constexpr char kCrashReporterModuleName[] = "brindlex_crash_reporter";
inline constexpr char kTracingModuleName[] = "brindlex_tracing";
// The contents and frame modules of the main process, provided likewise.
inline constexpr char kContentsModuleName[] = "brindlex_web_contents";
inline constexpr char kFrameModuleName[] = "brindlex_frame";
// The guest-manager module of the main process, provided likewise.
inline constexpr char kGuestManagerModuleName[] = "brindlex_guest_manager";
// The session module of the main process, provided likewise.
inline constexpr char kSessionModuleName[] = "brindlex_session";
// The provisional session-permissions module of the main process, provided likewise (until the
// session module takes its place).
inline constexpr char kSessionPermissionsModuleName[] = "brindlex_session_permissions";
// The image module of every process, provided likewise.
inline constexpr char kImageModuleName[] = "brindlex_image";

// The utility-process module of the main process, provided likewise.
inline constexpr char kUtilityProcessModuleName[] = "brindlex_utility_process";
// The parent-port module of utility processes, provided likewise.
inline constexpr char kParentLinkModuleName[] = "brindlex_utility_parent_port";

// The command-line and environment modules of every process, provided likewise.
inline constexpr char kCommandLineModuleName[] = "brindlex_command_line";
inline constexpr char kEnvironmentModuleName[] = "brindlex_environment";
// The network utilities module of the main process and utility processes, provided likewise.
inline constexpr char kNetworkUtilitiesModuleName[] = "brindlex_net_utilities";

// The renderer's modules, provided likewise by src/renderer.
inline constexpr char kRendererIpcModuleName[] = "brindlex_renderer_ipc";
inline constexpr char kContextBridgeModuleName[] = "brindlex_renderer_context_bridge";
inline constexpr char kWebFrameModuleName[] = "brindlex_renderer_web_frame";
inline constexpr char kRendererCrashKeysModuleName[] = "brindlex_renderer_crash_keys";

// Gives the table entry `name` (which must exist and have no initialiser yet) its initialiser,
// for modules whose code sits above this folder. Before RegisterBuiltinModules(); primary thread.
void ProvideBuiltinModule(const char* name, node::addon_context_register_func initialize);

// Links one module into Node's list; `name` and `initialize` stay valid for the process's life.
// For modules outside the tables (tests); the same timing rule applies.
void LinkBuiltinModule(const char* name, node::addon_context_register_func initialize);

}  // namespace brindlex

#endif  // SRC_STARTUP_BUILTIN_MODULES_H_
