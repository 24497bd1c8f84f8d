/*
 * Decides which linked modules this process offers to scripts and registers them with Node. Tables
 * list the modules by process role; an entry without an initialiser waits for
 * ProvideBuiltinModule() to supply one. BuiltinModulesForThisProcess() merges the tables that
 * apply with what was provided, and both registration and the list of application module names
 * work from that result. Registration happens once, so initialisers have to be provided before it.
 */
#include "src/startup/builtin_modules.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/base/logging.h"
#include "src/archive/archive_bindings.h"
#include "src/bindings/event_emitter.h"
#include "src/common/process_role.h"
#include "src/startup/archive_file_system.h"
#include "src/startup/build_features_module.h"
#include "src/startup/script_utility_module.h"

namespace brindlex {

namespace {

// Adds nothing: a script that loads the module gets an empty object.
void InitializeReservedModule(v8::Local<v8::Object> exports,
                              v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context,
                              void* priv) {}

// The main process's modules. TODO: the initialisers of the entries that have none yet, with the
// script API objects they stand for.
constexpr BuiltinModuleDefinition kMainProcessModules[] = {
    {kApplicationModuleName, nullptr},
    {"brindlex_auto_updater", nullptr},
    {"brindlex_browser_view", nullptr},
    {kTracingModuleName, nullptr},
    {kCrashReporterModuleName, nullptr},
    {"brindlex_capture_sources", nullptr},
    {"brindlex_dialog", nullptr},
    {kEmitterPrototypeModuleName, &InitializeEmitterPrototypeModule},
    {"brindlex_global_shortcut", nullptr},
    {"brindlex_image_view", nullptr},
    {"brindlex_in_app_purchase", nullptr},
    {"brindlex_menu", nullptr},
    {kMessagePortModuleName, nullptr},
    {"brindlex_native_theme", nullptr},
    {"brindlex_notification", nullptr},
    {"brindlex_power_events", nullptr},
    {"brindlex_power_save_blocker", nullptr},
    {"brindlex_protocol", nullptr},
    {"brindlex_printing", nullptr},
    {"brindlex_push_notifications", nullptr},
    {"brindlex_secret_storage", nullptr},
    {kSessionModuleName, nullptr},
    {kSessionPermissionsModuleName, nullptr},
    {"brindlex_screen", nullptr},
    {"brindlex_system_settings", nullptr},
    {"brindlex_base_window", nullptr},
    {"brindlex_tray", nullptr},
    {kUtilityProcessModuleName, nullptr},
    {"brindlex_view", nullptr},
    {kContentsModuleName, nullptr},
    {"brindlex_web_contents_view", nullptr},
    {kFrameModuleName, nullptr},
    {kGuestManagerModuleName, nullptr},
    {"brindlex_browser_window", nullptr},
    {kNetworkUtilitiesModuleName, nullptr},
    {"brindlex_views_classes", nullptr},
};

// The modules of every process.
constexpr BuiltinModuleDefinition kCommonModules[] = {
    {kArchiveModuleName, &InitializeArchiveModule},
    {kArchiveWorkerModuleName, &InitializeArchiveWorkerModule},
    {"brindlex_clipboard", nullptr},
    {kCommandLineModuleName, nullptr},
    {kReservedModuleName, &InitializeReservedModule},
    {kEnvironmentModuleName, nullptr},
    {kBuildFeaturesModuleName, &InitializeBuildFeaturesModule},
    {kImageModuleName, nullptr},
    {"brindlex_shell", nullptr},
    {kScriptUtilityModuleName, &InitializeScriptUtilityModule},
};

// No entry has an initialiser of its own, so a renderer links these only as far as they are
// provided.
constexpr BuiltinModuleDefinition kRendererModules[] = {
    {kContextBridgeModuleName, nullptr},
    {kRendererCrashKeysModuleName, nullptr},
    {kRendererIpcModuleName, nullptr},
    {kWebFrameModuleName, nullptr},
};

// The emitter prototype is listed here and for the main process, not among the common modules, so
// a renderer does not get it.
constexpr BuiltinModuleDefinition kUtilityModules[] = {
    {kEmitterPrototypeModuleName, &InitializeEmitterPrototypeModule},
    {kNetworkUtilitiesModuleName, nullptr},
    {kParentLinkModuleName, nullptr},
};

// What ProvideBuiltinModule() gave, by table entry name.
std::map<std::string, node::addon_context_register_func, std::less<>>& ProvidedInitializers() {
  // The transparent comparison lets a lookup use a string_view without building a string. The map
  // has no lock, so providing must not overlap with reading on another thread.
  static auto* provided = new std::map<std::string, node::addon_context_register_func, std::less<>>;
  return *provided;
}

// True only for an entry that still lacks an initialiser: "brindlex_clipboard" qualifies, the
// reserved module does not. Searches the tables of all roles, so a name is accepted whatever role
// this process has.
bool IsTableEntry(std::string_view name) {
  for (auto table : {MainProcessBuiltinModules(), CommonBuiltinModules(), RendererBuiltinModules(),
                     UtilityBuiltinModules()}) {
    for (const BuiltinModuleDefinition& module : table) {
      if (module.name == name && !module.initialize)
        return true;
    }
  }
  return false;
}

void AppendModules(std::span<const BuiltinModuleDefinition> modules,
                   std::vector<BuiltinModuleDefinition>* out) {
  // Works on a copy of each entry, because the tables are constant; a provided initialiser is
  // filled in there.
  for (BuiltinModuleDefinition module : modules) {
    if (!module.initialize) {
      auto provided = ProvidedInitializers().find(std::string_view(module.name));
      if (provided != ProvidedInitializers().end())
        module.initialize = provided->second;
    }
    // An entry that nobody provided for is passed on with a null initialiser, so callers have to
    // test for it.
    out->push_back(module);
  }
}

}  // namespace

std::span<const BuiltinModuleDefinition> MainProcessBuiltinModules() {
  return kMainProcessModules;
}

std::span<const BuiltinModuleDefinition> CommonBuiltinModules() {
  return kCommonModules;
}

std::span<const BuiltinModuleDefinition> RendererBuiltinModules() {
  return kRendererModules;
}

std::span<const BuiltinModuleDefinition> UtilityBuiltinModules() {
  return kUtilityModules;
}

// The common modules come after the main process's and before those of a renderer or utility
// process. The result reflects what has been provided up to this call.
std::vector<BuiltinModuleDefinition> BuiltinModulesForThisProcess() {
  std::vector<BuiltinModuleDefinition> modules;
  if (IsMainProcess())
    AppendModules(kMainProcessModules, &modules);
  AppendModules(kCommonModules, &modules);
  if (IsRendererProcess())
    AppendModules(kRendererModules, &modules);
  if (IsUtilityProcess())
    AppendModules(kUtilityModules, &modules);
  return modules;
}

// Names the modules that application scripts may be offered: those with an initialiser, less the
// runtime's own. In a renderer with nothing provided the list is empty, since every common module
// that has an initialiser is one of the runtime's own.
std::vector<std::string> ApplicationModuleNames() {
  static constexpr std::string_view kRuntimeOwnModules[] = {
      kEmitterPrototypeModuleName, kArchiveModuleName,       kArchiveWorkerModuleName,
      kBuildFeaturesModuleName,    kScriptUtilityModuleName, kGuestManagerModuleName,
      kReservedModuleName,
  };
  std::vector<std::string> names;
  for (const BuiltinModuleDefinition& module : BuiltinModulesForThisProcess()) {
    // The names are compared as text, because the list holds string views.
    if (!module.initialize ||
        std::find(std::begin(kRuntimeOwnModules), std::end(kRuntimeOwnModules), module.name) !=
            std::end(kRuntimeOwnModules)) {
      continue;
    }
    // A module in two tables (the emitter prototype's) is linked once.
    if (std::find(names.begin(), names.end(), module.name) == names.end())
      names.emplace_back(module.name);
  }
  return names;
}

// Later calls do nothing, which keeps Node from getting a second record for each module. It also
// means that an initialiser provided after the first call is not linked.
void RegisterBuiltinModules() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    for (const BuiltinModuleDefinition& module : BuiltinModulesForThisProcess()) {
      if (module.initialize)
        LinkBuiltinModule(module.name, module.initialize);
    }
  });
}

void ProvideBuiltinModule(const char* name, node::addon_context_register_func initialize) {
  CHECK(name && initialize);
  // Stops the process for an unknown name, and for an entry whose table already gives an
  // initialiser, so a built-in one cannot be replaced.
  CHECK(IsTableEntry(name)) << "no module of the tables waits for " << name << " ";
  // The map keeps its own copy of the name. Providing the same name again replaces the earlier
  // initialiser.
  ProvidedInitializers()[name] = initialize;
}

// The record keeps the `name` pointer itself, not a copy, so the string has to live as long as the
// process. Names from the tables do.
void LinkBuiltinModule(const char* name, node::addon_context_register_func initialize) {
  CHECK(name && initialize);
  // Node keeps the record in its list (through its link field) for the process's life.
  auto* record = new node::node_module{
      .nm_version = NODE_MODULE_VERSION,
      .nm_flags = node::ModuleFlags::kLinked,
      .nm_dso_handle = nullptr,
      .nm_filename = __FILE__,
      .nm_register_func = nullptr,
      .nm_context_register_func = initialize,
      .nm_modname = name,
      .nm_priv = nullptr,
      .nm_link = nullptr,
  };
  // The linked flag makes Node put the record in its list of linked modules, where
  // process._linkedBinding() looks names up. The initialiser runs when a script asks for the
  // module, not here.
  node_module_register(record);
}

}  // namespace brindlex
