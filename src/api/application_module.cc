/*
 * Describes the application object to V8 and puts it on a built-in module's exports. Registration
 * only stores the initialiser. When that runs, it asks the application object for its wrapper and
 * exports it. The class template behind it is filled by one long builder chain, whose entries
 * reach native code by three routes: through the lifecycle controller bound in advance, through
 * the receiver of the call, or through a free function that needs neither. The controller and the
 * event-emitter prototype must therefore exist before the template is first built.
 */
#include "src/api/application_module.h"
#include "src/api/application_network.h"

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/v8/converter.h"
#include "src/api/application_object.h"
#include "src/api/application_platform.h"
#include "src/api/application_shell.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_method.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/lifecycle_controller.h"
#include "src/startup/application_packaging.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

namespace {

// A path argument as the application-path writer takes it: null and an empty text are the empty
// path (see FilePathFromValue).
struct LoosePath {
  base::FilePath path;
};

}  // namespace

}  // namespace brindlex

namespace v8_helpers {

// The binding picks a conversion by parameter type, so a type of its own gives one method this
// rule while parameters of type base::FilePath keep theirs. The specialisation has to stand above
// the code that binds SetAppPathLoosely, because a template may not be specialised after its first
// use, and it must be in the namespace of the primary template, which is why the file leaves
// brindlex and enters it again.
template <>
struct Converter<brindlex::LoosePath> {
  static constexpr std::string_view kExpected = "a path string, or null";
  static bool FromV8(v8::Isolate* isolate, v8::Local<v8::Value> value, brindlex::LoosePath* out) {
    return brindlex::FilePathFromValue(isolate, value, &out->path);
  }
};

}  // namespace v8_helpers

namespace brindlex {

namespace {

// Shared by the functions that take nothing from the receiver: their parameters are either bound
// beforehand or filled from the script's arguments.
constexpr v8_helpers::InvokeOptions kPlainFunction{false, nullptr};

// Binds the controller as the first parameter, so one helper serves both member functions, where
// it becomes the object, and free functions or lambdas that take a LifecycleController* first. For
// example, setAppUserModelId("x") runs its lambda with (controller, "x"), and the script's first
// argument lands in the second parameter. The pointer is fixed here and not looked up again per
// call, so the controller must outlive every use of the functions made from it.
template <typename Functor>
v8::Local<v8::FunctionTemplate> ControllerMethod(v8::Isolate* isolate,
                                                 Functor function,
                                                 LifecycleController* controller) {
  return CreateTemplateMethod(isolate, base::BindRepeating(function, controller), kPlainFunction);
}

// Exists to name LoosePath in its signature. Binding ApplicationObject::SetAppPath directly would
// select the conversion by that method's own parameter type instead. A null from script reaches
// SetAppPath as an empty path, so that method has to cope with one.
void SetAppPathLoosely(ApplicationObject* application, LoosePath path) {
  application->SetAppPath(path.path);
}

// Runs while the class template is being made, and what it sets goes on the prototype template, so
// the wrappers share these functions instead of carrying copies.
void BuildApplicationPrototype(v8::Isolate* isolate,
                               v8::Local<v8::FunctionTemplate> class_template) {
  LifecycleController* controller = LifecycleControllerGet();
  // Ends the process at once when the controller is missing. Otherwise a null pointer would be
  // bound into the functions and would only show when a script called one of them.
  CHECK(controller) << "the application object needs the lifecycle controller ";
  // Captures by reference, which is fine only because the lambda is used up within this function;
  // do not store it.
  auto method = [&](auto function) { return ControllerMethod(isolate, function, controller); };
  ScriptObjectTemplateBuilder builder(isolate, class_template->PrototypeTemplate(),
                                      kApplicationTypeName);
  // To add a method, choose by its first parameter: LifecycleController* goes through SetValue
  // with method(), ApplicationObject* (as in SetProxy) through SetMethod, and a function with
  // neither through CreateTemplateMethod and kPlainFunction. The unary plus before a lambda turns
  // it into a plain function pointer.
  builder.SetValue("quit", method(&LifecycleController::LifecycleQuit))
      .SetValue("exit", method(&LifecycleController::LifecycleExitWithArguments))
      .SetValue("focus", method(&LifecycleController::LifecycleFocusFirstVisibleWindow))
      .SetValue("getVersion", method(&LifecycleController::LifecycleGetVersion))
      .SetValue("setVersion", method(&LifecycleController::LifecycleSetVersion))
      .SetValue("getName", method(&LifecycleController::LifecycleGetName))
      .SetValue("setName", method(&LifecycleController::LifecycleSetName))
      .SetValue("isReady", method(&LifecycleController::is_ready))
      .SetValue("whenReady", method(+[](LifecycleController* lifecycle, v8::Isolate* isolate) {
                  return v8::Local<v8::Value>(lifecycle->LifecycleWhenReady(isolate));
                }))
      .SetValue("addRecentDocument", method(&RecentDocumentAdd))
      .SetValue("clearRecentDocuments", method(&RecentDocumentsClear))
      .SetValue("setAppUserModelId", method(+[](LifecycleController*, const std::string& id) {
                  // The platform table may have no such function; the call then does nothing and
                  // the script gets no error.
                  if (auto set = GetApplicationPlatform().set_app_user_model_id)
                    set(base::UTF8ToUTF16(id));
                }))
      .SetValue("isDefaultProtocolClient", method(&ProtocolClientIsDefault))
      .SetValue("removeAsDefaultProtocolClient", method(&ProtocolClientRemoveDefault))
      .SetValue("setAsDefaultProtocolClient", method(&ProtocolClientSetDefault))
      .SetValue("getApplicationInfoForProtocol", method(&ProtocolHandlerInfo))
      .SetValue("getApplicationNameForProtocol", method(&ProtocolHandlerName))
      .SetValue("setBadgeCount", method(&SetTaskbarBadge))
      .SetValue("getBadgeCount", method(&LifecycleController::badge_count))
      .SetMethod("getLoginItemSettings", &GetLoginItemSettings)
      .SetValue("setLoginItemSettings", method(&ApplyLoginItemSettings))
      .SetValue("isEmojiPanelSupported", method(&EmojiPanelSupported))
      .SetValue("setAboutPanelOptions", method(&AboutPanelOptionsSet))
      .SetValue("showAboutPanel", method(&AboutPanelShow))
      .SetValue("showEmojiPanel", method(&EmojiPanelShow))
      .SetValue("setUserTasks", method(&SetTaskbarTasks))
      .SetMethod("getJumpListSettings", &GetJumpListSettings)
      .SetMethod("setJumpList", &SetJumpList)
      .SetAccessor("isPackaged",
                   CreateTemplateMethod(isolate, &IsPackagedApplication, kPlainFunction))
      .SetMethod("setAppPath", &SetAppPathLoosely)
      .SetMethod("getAppPath", &ApplicationObject::GetAppPath)
      .SetMethod("setPath", &ApplicationObject::SetPath)
      .SetMethod("getPath", &ApplicationObject::GetPath)
      .SetMethod("setAppLogsPath", &ApplicationObject::SetAppLogsPath)
      .SetMethod("setDesktopEntryName", &ApplicationObject::SetDesktopEntryName)
      .SetMethod("getLocale", &ApplicationObject::GetLocale)
      .SetValue("getPreferredSystemLanguages",
                CreateTemplateMethod(
                    isolate,
                    +[] {
                      // Without a platform function the script gets an empty array, so it can
                      // always iterate over the result.
                      auto languages = GetApplicationPlatform().preferred_languages;
                      return languages ? languages() : std::vector<std::string>();
                    },
                    kPlainFunction))
      .SetMethod("getSystemLocale", &ApplicationObject::GetSystemLocale)
      .SetMethod("getLocaleCountryCode", &ApplicationObject::GetLocaleCountryCode)
      .SetMethod("hasSingleInstanceLock", &ApplicationObject::HasSingleInstanceLock)
      .SetMethod("requestSingleInstanceLock", &ApplicationObject::RequestSingleInstanceLock)
      .SetMethod("releaseSingleInstanceLock", &ApplicationObject::ReleaseSingleInstanceLock)
      .SetMethod("relaunch", &ApplicationObject::Relaunch)
      .SetMethod("isAccessibilitySupportEnabled", &ApplicationObject::IsAccessibilitySupportEnabled)
      .SetMethod("setAccessibilitySupportEnabled",
                 &ApplicationObject::SetAccessibilitySupportEnabled)
      .SetMethod("disableHardwareAcceleration", &ApplicationObject::DisableHardwareAcceleration)
      .SetMethod("disableDomainBlockingFor3DAPIs",
                 &ApplicationObject::DisableDomainBlockingFor3DAPIs)
      .SetMethod("getFileIcon", &ApplicationObject::GetFileIcon)
      .SetMethod("getAppMetrics", &ApplicationObject::GetAppMetrics)
      .SetMethod("getGPUFeatureStatus", &ApplicationObject::GetGPUFeatureStatus)
      .SetMethod("getGPUInfo", &ApplicationObject::GetGPUInfo)
      .SetProperty("runningUnderARM64Translation",
                   &ApplicationObject::IsRunningUnderArm64Translation)
      .SetProperty("userAgentFallback", &ApplicationObject::GetUserAgentFallback,
                   &ApplicationObject::SetUserAgentFallback)
      .SetValue("configureHostResolver",
                CreateTemplateMethod(isolate, &ConfigureHostResolver, kPlainFunction))
      .SetMethod("enableSandbox", &ApplicationObject::EnableSandbox)
      .SetMethod("setProxy", &SetProxy)
      .SetMethod("resolveProxy", &ResolveProxy);
}

}  // namespace

// BuildApplicationPrototype is only needed when no cached template is found, but the parent
// argument is evaluated on each call, so the emitter template has to be obtainable every time. No
// constructor callback is given.
v8::Local<v8::FunctionTemplate> ApplicationClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &ApplicationObject::kWrapperInfo,
                                  /*constructor=*/nullptr, &BuildApplicationPrototype,
                                  GetEmitterObjectTemplate(isolate));
}

void InitializeApplicationModule(v8::Local<v8::Object> exports,
                                 v8::Local<v8::Value> module,
                                 v8::Local<v8::Context> context,
                                 void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  // The result of GetApplicationObject() is used without a test, so the application object must
  // have been created before a script loads the module.
  v8::Local<v8::Object> wrapper = GetApplicationObject()->GetOrCreateWrapper(isolate);
  // With no wrapper there is nothing to export: the function leaves the exports object without the
  // key instead of storing an empty handle, which V8 does not accept.
  if (wrapper.IsEmpty())
    return;
  // Defines an own property directly, so a setter on the prototype chain is not run. Check() ends
  // the process if the definition throws.
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kApplicationExportsKey),
                           wrapper)
      .Check();
}

// Passes on a function pointer and touches neither the application object nor the controller, so
// it can run before either exists.
void RegisterApplicationModule() {
  ProvideBuiltinModule(kApplicationModuleName, &InitializeApplicationModule);
}

}  // namespace brindlex
