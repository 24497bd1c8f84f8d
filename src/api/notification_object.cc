/*
 * Gives script a notification class whose instances keep their settings in plain fields and copy
 * them to the browser client's notification host when shown. Writing a property changes only the
 * field, so a notification already shown keeps its content until the next show(), which closes it
 * and creates another. An instance tracks at most one platform notification at a time, through a
 * weak pointer, as that notification lives in the host. The host's side reports back through the
 * delegate methods, which turn each report into a script event on the wrapper, until closing or
 * destruction detaches the delegate.
 */
#include "src/api/notification_object.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/base/uuid.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/image.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "engine/v8/wrapper_info.h"
#include "src/api/image_object.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/exit_cleanup_object.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/embedder_browser_client.h"
#include "src/browser/lifecycle_controller.h"
#include "src/browser/notification_delegate.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

namespace {

constexpr std::string_view kActionTypeKey = "type";
constexpr std::string_view kActionTextKey = "text";
constexpr std::string_view kActionsExpected = "an array of actions, each with a type";

// Null both when there is no browser client and when the client has no presenter; callers need not
// tell the two apart.
NotificationHost* PresenterGet() {
  EmbedderBrowserClient* client = EmbedderBrowserClient::Get();
  return client ? client->NotificationPresenterGet() : nullptr;
}

// Asked afresh at each call and without the readiness test that the constructor makes, so script
// may ask before it can construct anything.
bool IsSupported() {
  return PresenterGet() != nullptr;
}

// An object whose "type" is a text; its "text", when a text, is the label.
bool ActionFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, NotificationAction* out) {
  if (!value->IsObject())
    return false;
  v8_helpers::Dictionary action(isolate, value.As<v8::Object>());
  // Filled in a local first, so a refused value leaves `out` as it was.
  NotificationAction result;
  if (!action.Get(kActionTypeKey, &result.type))
    return false;
  // The result is ignored because the label is optional: { type: 'button' } is accepted with an
  // empty text.
  action.Get(kActionTextKey, &result.text);
  *out = std::move(result);
  return true;
}

// The whole array, or nothing: one element that is no action drops the list and leaves `out`.
bool ActionsFromValue(v8::Isolate* isolate,
                      v8::Local<v8::Value> value,
                      std::vector<NotificationAction>* out) {
  if (!value->IsArray())
    return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<NotificationAction> actions;
  // The length is read again on each pass, because Get() can run a script getter that changes the
  // array. A hole reads as undefined, which is no object, so it refuses the whole list. An empty
  // array succeeds and gives an empty list.
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    NotificationAction action;
    if (!array->Get(context, i).ToLocal(&element) || !ActionFromValue(isolate, element, &action))
      return false;
    actions.push_back(std::move(action));
  }
  *out = std::move(actions);
  return true;
}

// New objects with "text" first, then "type".
v8::Local<v8::Value> ActionsToValue(v8::Isolate* isolate,
                                    const std::vector<NotificationAction>& actions) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Built anew for each read: pushing onto the returned array changes that copy alone, and script
  // must assign the property to change the stored actions.
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(actions.size()));
  for (size_t i = 0; i < actions.size(); ++i) {
    v8::Local<v8::Object> object = v8::Object::New(isolate);
    // Defined as data properties on a fresh object, so a setter that script put on
    // Object.prototype does not run. Check() ends the process if a definition fails.
    object
        ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kActionTextKey),
                             v8_helpers::StringToV8(isolate, actions[i].text))
        .Check();
    object
        ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kActionTypeKey),
                             v8_helpers::StringToV8(isolate, actions[i].type))
        .Check();
    array->CreateDataProperty(context, static_cast<uint32_t>(i), object).Check();
  }
  return array;
}

// The fields are a draft for the next show(), while current_ stands for the notification handed to
// the host. The host receives a raw pointer to this object as the delegate, so whichever path lets
// go of current_ must detach the delegate if the notification still exists.
class NotificationObject : public WrappedNativeObject,
                           public ExitCleanupObject,
                           public NotificationDelegate {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kNotificationClassName};

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate) {
    return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &Construct, &BuildPrototype,
                                    GetEmitterObjectTemplate(isolate));
  }

  // `host` may be null, in which case the object can still be built and its properties used, but
  // show() displays nothing.
  explicit NotificationObject(NotificationHost* host) : host_(host) {}

  ~NotificationObject() override {
    // The notification stays on the screen and lives on in the host, telling no one.
    if (current_)
      current_->DetachDelegate();
  }

 private:
  static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8_helpers::Arguments args(info);
    // Tested before anything is allocated, so a constructor called too early only throws.
    LifecycleController* lifecycle = LifecycleControllerGet();
    if (!lifecycle || !lifecycle->is_ready()) {
      args.ThrowError(kNotificationNotReadyError);
      return;
    }
    auto* notification = new NotificationObject(PresenterGet());
    // A missing or non-object first argument is not an error; the fields keep their defaults.
    if (info.Length() >= 1 && info[0]->IsObject())
      notification->ReadOptions(args.isolate(), info[0].As<v8::Object>());
    ArgumentToCallback(notification, &args);
    // An empty wrapper here means that binding failed and nothing owns the object, so it is
    // deleted by hand.
    if (notification->GetWrapper().IsEmpty())
      delete notification;
  }

  // The member pointer is a template argument, so the two lambdas capture nothing and each field
  // gets accessors of its own. The getter returns a copy of the text.
  template <std::u16string NotificationObject::*field>
  static void AddTextProperty(ScriptObjectTemplateBuilder& builder, std::string_view name) {
    builder.SetProperty(
        name, [](NotificationObject* object) { return object->*field; },
        [](NotificationObject* object, const std::u16string& value) { object->*field = value; });
  }

  template <bool NotificationObject::*field>
  static void AddBoolProperty(ScriptObjectTemplateBuilder& builder, std::string_view name) {
    builder.SetProperty(
        name, [](NotificationObject* object) { return object->*field; },
        [](NotificationObject* object, bool value) { object->*field = value; });
  }

  // The icon has no property here: it can be given only in the constructor's options.
  static void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
    ScriptObjectTemplateBuilder builder(isolate, class_template->PrototypeTemplate(),
                                        kNotificationClassName);
    builder.SetMethod("show", &NotificationObject::Show)
        .SetMethod("close", &NotificationObject::Close);
    AddTextProperty<&NotificationObject::title_>(builder, kNotificationTitleKey);
    AddTextProperty<&NotificationObject::subtitle_>(builder, "subtitle");
    AddTextProperty<&NotificationObject::body_>(builder, "body");
    AddBoolProperty<&NotificationObject::silent_>(builder, "silent");
    AddBoolProperty<&NotificationObject::has_reply_>(builder, "hasReply");
    AddTextProperty<&NotificationObject::timeout_type_>(builder, "timeoutType");
    AddTextProperty<&NotificationObject::reply_placeholder_>(builder,
                                                             kNotificationReplyPlaceholderKey);
    AddTextProperty<&NotificationObject::urgency_>(builder, "urgency");
    AddTextProperty<&NotificationObject::sound_>(builder, "sound");
    builder.SetProperty(
        "actions",
        [](NotificationObject* object, v8::Isolate* isolate) {
          return ActionsToValue(isolate, object->actions_);
        },
        [](NotificationObject* object, v8::Isolate* isolate, v8::Local<v8::Value> value) {
          // A refused value throws a TypeError and actions_ keeps its former list, as the
          // conversion writes its output only on success.
          if (!ActionsFromValue(isolate, value, &object->actions_)) {
            ScriptErrorThrower(isolate).ThrowTypeError(v8_helpers::ArgumentConversionErrorMessage(
                1, kActionsExpected, v8_helpers::DescribeValueType(value)));
          }
        });
    AddTextProperty<&NotificationObject::close_button_text_>(builder, "closeButtonText");
    AddTextProperty<&NotificationObject::toast_xml_>(builder, "toastXml");
  }

  // Each key that is absent or does not convert leaves its field as it is.
  void ReadOptions(v8::Isolate* isolate, v8::Local<v8::Object> object) {
    v8_helpers::Dictionary options(isolate, object);
    options.Get(kNotificationTitleKey, &title_);
    options.Get("subtitle", &subtitle_);
    options.Get("body", &body_);
    v8::Local<v8::Value> icon;
    ImageObject* image = nullptr;
    // A path that loads nothing, or a value that is no image, leaves the icon empty, unreported.
    constexpr int kReportNothing = -1;
    // An explicit undefined counts as an absent icon. Both the result and the pointer are tested
    // before the image is read.
    if (options.Get(kNotificationIconKey, &icon) && !icon->IsUndefined() &&
        ImageFromValue(isolate, icon, &image, kReportNothing) && image) {
      icon_ = image->image();
    }
    options.Get("silent", &silent_);
    options.Get(kNotificationReplyPlaceholderKey, &reply_placeholder_);
    options.Get("urgency", &urgency_);
    options.Get("hasReply", &has_reply_);
    options.Get("timeoutType", &timeout_type_);
    v8::Local<v8::Value> actions;
    // The result is dropped, so a malformed list in the options gives a notification without
    // actions, where assigning the same value to the property throws.
    if (options.Get("actions", &actions))
      ActionsFromValue(isolate, actions, &actions_);
    options.Get("sound", &sound_);
    options.Get("closeButtonText", &close_button_text_);
    options.Get("toastXml", &toast_xml_);
  }

  void Show() {
    // Comes first, even when there is no host, so calling show() twice replaces the earlier
    // notification instead of leaving two that report to this object.
    Close();
    if (!host_)
      return;
    // Each showing gets a fresh random identifier, so the host does not take it for the one just
    // closed. The host may return nothing, and then show() ends without an event from here.
    current_ = host_->CreatePlatformNotification(this, base::GenerateRandomV4Uuid());
    if (!current_)
      return;
    NotificationOptions options;
    options.title = title_;
    options.subtitle = subtitle_;
    options.body = body_;
    options.silent = silent_;
    options.has_reply = has_reply_;
    options.timeout_type = timeout_type_;
    options.reply_placeholder = reply_placeholder_;
    options.sound = sound_;
    options.urgency = urgency_;
    options.actions = actions_;
    options.close_button_text = close_button_text_;
    options.toast_xml = toast_xml_;
    // Without an icon, the option keeps its default instead of receiving a bitmap made from an
    // empty image.
    if (!icon_.IsEmpty())
      options.icon = icon_.AsBitmap();
    current_->Show(options);
  }

  void Close() {
    if (!current_)
      return;
    // A notification that was already dismissed is removed; one that was not is dismissed. The
    // delegate is still attached during either call, so a report made from inside it can reach
    // script.
    if (current_->is_dismissed())
      current_->Remove();
    else
      current_->Dismiss();
    // Tested again because the call above may have destroyed the notification, which clears the
    // weak pointer. If it survives, detaching keeps its later reports from this object.
    if (current_)
      current_->DetachDelegate();
    // Cleared even if the notification still exists in the host, so a second close() does nothing.
    current_ = nullptr;
  }

  // The type_identity_t keeps the trailing values out of template deduction: the pack comes from
  // the emitter's signature or from the caller, and the values then convert to it.
  // Emit<std::string_view>() can thus be given a std::string, and an emitter without extra
  // parameters leaves the pack empty.
  template <typename... Arguments>
  void Emit(std::string_view name,
            v8::Local<v8::Value> (*emit)(v8::Isolate*,
                                         v8::Local<v8::Object>,
                                         std::string_view,
                                         v8::Local<v8::Object>,
                                         Arguments...),
            std::type_identity_t<Arguments>... arguments) {
    // The lambda captures by reference, so it has to run before Emit() returns.
    RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
      EmitPreventableEvent(isolate, wrapper, name, emit, arguments...);
    });
  }

  // NotificationDelegate:
  void OnNotificationShown() override { Emit(kNotificationShowEvent, &EmitEventWithObject); }
  void OnNotificationClicked() override { Emit(kNotificationClickEvent, &EmitEventWithObject); }
  void OnNotificationClosed() override { Emit(kNotificationCloseEvent, &EmitEventWithObject); }
  void OnNotificationFailed(const std::string& error) override {
    Emit<std::string_view>(kNotificationFailedEvent, &EmitEventWithObjectAndString, error);
  }
  // The UTF-8 text is a temporary that lasts until the Emit() call has finished; the view passed
  // on is valid only that long.
  void OnNotificationReplied(const std::u16string& reply) override {
    Emit<std::string_view>(kNotificationReplyEvent, &EmitEventWithObjectAndString,
                           base::UTF16ToUTF8(reply));
  }
  void OnNotificationAction(int32_t index) override {
    Emit<int32_t>(kNotificationActionEvent, &EmitEventWithObjectAndInt, index);
  }

  std::u16string title_;
  std::u16string subtitle_;
  std::u16string body_;
  // Kept as the multi-scale image and turned into a bitmap only when shown.
  gfx::MultiScaleImage icon_;
  bool silent_ = false;
  bool has_reply_ = false;
  std::u16string timeout_type_;
  std::u16string reply_placeholder_;
  std::u16string sound_;
  std::u16string urgency_;
  std::vector<NotificationAction> actions_;
  std::u16string close_button_text_;
  std::u16string toast_xml_;
  // Taken once, at construction, and not looked up again by show().
  NotificationHost* const host_;
  // Goes null by itself when the notification is destroyed, so it is tested before each use; null
  // means there is nothing to close.
  base::WeakPtr<PlatformNotification> current_;
};

}  // namespace

void InitializeNotificationModule(v8::Local<v8::Object> exports,
                                  v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context,
                                  void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> constructor;
  // Failure here ends the process, as the module would have no class to export.
  CHECK(NotificationObject::GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor))
      << "cannot make the notification class ";
  // The query is also the class's own, as scripts ask it of the class.
  v8_helpers::Dictionary statics(isolate, constructor);
  SetScriptMethod(statics, kNotificationSupportedName, &IsSupported);
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kNotificationClassName),
                           constructor)
      .Check();
  v8_helpers::Dictionary exports_dictionary(isolate, exports);
  // The same function serves the exports and the class, so both give the same answer.
  SetScriptMethod(exports_dictionary, kNotificationSupportedName, &IsSupported);
}

void RegisterNotificationModule() {
  ProvideBuiltinModule(kNotificationModuleName, &InitializeNotificationModule);
}

}  // namespace brindlex
