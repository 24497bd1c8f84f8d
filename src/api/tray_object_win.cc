/*
 * Gives scripts a class whose instances each own one notification-area icon. The constructor
 * checks readiness and the optional GUID, makes the icon through the registered factory, observes
 * it, and pins its own wrapper so that dropping the script's reference changes nothing. Script
 * calls go inward through a liveness check to the icon; the icon's observer calls go outward as
 * events emitted on the wrapper. The icon pointer doubles as the destroyed flag: destroy() empties
 * it, and methods that use the icon test it first. The factory has to be registered before a
 * script can construct an instance.
 */
#include "src/api/tray_object_win.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <utility>
#include <vector>

#include "engine/base/logging.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/image_object.h"
#include "src/api/menu_object.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/wrapper_binding.h"
#include "src/browser/lifecycle_controller.h"
#include "src/browser/modifier_flags_event.h"
#include "src/startup/builtin_modules.h"
#include "winsys/window/system_metrics.h"

namespace brindlex {

namespace {

// Hands out a reference to one function-local slot, so RegisterTrayModule writes and the
// constructor reads the same pointer. It is null until registration, and Construct tests for that
// before calling through it.
NotificationAreaIconFactory& Factory() {
  static NotificationAreaIconFactory factory = nullptr;
  return factory;
}

struct BalloonKind {
  std::string_view name;
  int32_t kind;
};
// Names are compared exactly by ShowBalloon: "warning" gives 2, while "Warning" matches no row and
// leaves the option's default.
constexpr BalloonKind kBalloonKinds[] = {{"none", 0},
                                         {"info", 1},
                                         {"warning", 2},
                                         {"error", 3},
                                         {"custom", 4}};

// Returns 0 to 15, or -1 for a character that is no hexadecimal digit. 'F' becomes 'f' and gives 5
// + 10 = 15; 'g' gives -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char above 127 can have.
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The native side of one script instance. self_ and menu_ hold script objects, icon_ the platform
// side; the three are released together by Dispose or by the destructor.
class TrayObject : public WrappedNativeObject, public ExitCleanupObject, public TrayIconObserver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kTrayClassName};

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate) {
    return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &Construct, &BuildPrototype,
                                    GetEmitterObjectTemplate(isolate));
  }

  // Calls through the factory without a test, so Construct must have found it set. The observer is
  // registered at once, before a wrapper exists.
  TrayObject(const std::optional<winsys::GUID>& guid) : icon_(Factory()(guid)) {
    icon_->AddObserver(this);
  }

  ~TrayObject() override {
    menu_.Reset();
    icon_.reset();
    self_.Reset();
  }

 private:
  // Checks run before the object is made, so a refused call creates no icon. The image argument is
  // only peeked at here and converted last, because applying it needs the finished icon.
  static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8_helpers::Arguments args(info);
    v8::Isolate* isolate = args.isolate();
    v8::Local<v8::Value> image = args.PeekNext();
    if (image.IsEmpty()) {
      args.ThrowError();
      return;
    }
    args.Skip();
    LifecycleController* lifecycle = LifecycleControllerGet();
    if (!lifecycle || !lifecycle->is_ready() || !Factory()) {
      args.ThrowError(kTrayNotReadyError);
      return;
    }
    // A second argument counts by its presence: leaving it out means no GUID, while passing
    // undefined explicitly is not a string and throws kTrayGuidError.
    std::optional<winsys::GUID> guid;
    if (info.Length() >= 2) {
      std::string text;
      // The string test stands beside the conversion so that a value of another type is refused
      // even if the converter can turn it into text.
      if (v8_helpers::ConvertFromV8(isolate, info[1], &text) && info[1]->IsString())
        guid = TrayGuidFromText(text);
      if (!guid) {
        args.ThrowError(kTrayGuidError);
        return;
      }
    }
    auto* tray = new TrayObject(guid);
    ArgumentToCallback(tray, &args);
    // Without a wrapper nothing on the script side could own the object, so it is deleted here,
    // which takes the icon away too.
    v8::Local<v8::Object> wrapper = tray->GetWrapper();
    if (wrapper.IsEmpty()) {
      delete tray;
      return;
    }
    tray->self_.Reset(isolate, wrapper);
    // A value that is no image throws, but the tray (without an image) exists already.
    tray->ApplyImage(isolate, image, &NotificationAreaIconBase::ChangeImage);
  }

  // Plain methods go to members; the short ones are lambdas that receive the native object first.
  // They share one pattern: CheckAlive, then a call on the icon.
  static void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
    ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kTrayClassName)
        .SetMethod("destroy", &TrayObject::Dispose)
        .SetMethod("isDestroyed", &TrayObject::IsDisposed)
        .SetMethod("setImage",
                   [](TrayObject* tray, v8::Isolate* isolate, v8::Local<v8::Value> image) {
                     // The test must come before ApplyImage, which dereferences icon_ without
                     // looking at it.
                     if (tray->CheckAlive(isolate))
                       tray->ApplyImage(isolate, image, &NotificationAreaIconBase::ChangeImage);
                   })
        .SetMethod("setPressedImage",
                   [](TrayObject* tray, v8::Isolate* isolate, v8::Local<v8::Value> image) {
                     if (tray->CheckAlive(isolate))
                       tray->ApplyImage(isolate, image,
                                        &NotificationAreaIconBase::ChangePressedImage);
                   })
        .SetMethod("setToolTip",
                   [](TrayObject* tray, v8::Isolate* isolate, const std::string& text) {
                     if (tray->CheckAlive(isolate))
                       tray->icon_->ChangeToolTip(text);
                   })
        // The title and the double-click setting mean nothing to this platform's icons: they
        // are taken and kept nowhere.
        .SetMethod("setTitle", [](TrayObject* tray, v8::Isolate* isolate,
                                  const std::string&) { tray->CheckAlive(isolate); })
        .SetMethod("getTitle",
                   [](TrayObject* tray, v8::Isolate* isolate) {
                     // The result of the check can be ignored: icon_ is not used here, and once an
                     // error is thrown the script sees that instead of the returned string.
                     tray->CheckAlive(isolate);
                     return std::string();
                   })
        .SetMethod("setIgnoreDoubleClickEvents",
                   [](TrayObject* tray, v8::Isolate* isolate, bool) { tray->CheckAlive(isolate); })
        .SetMethod("getIgnoreDoubleClickEvents",
                   [](TrayObject* tray, v8::Isolate* isolate) {
                     tray->CheckAlive(isolate);
                     return false;
                   })
        .SetMethod("displayBalloon", &TrayObject::ShowBalloon)
        .SetMethod("removeBalloon",
                   [](TrayObject* tray, v8::Isolate* isolate) {
                     if (tray->CheckAlive(isolate))
                       tray->icon_->HideBalloon();
                   })
        .SetMethod("focus",
                   [](TrayObject* tray, v8::Isolate* isolate) {
                     if (tray->CheckAlive(isolate))
                       tray->icon_->TakeFocus();
                   })
        .SetMethod("popUpContextMenu", &TrayObject::ShowMenu)
        .SetMethod("closeContextMenu",
                   [](TrayObject* tray, v8::Isolate* isolate) {
                     if (tray->CheckAlive(isolate))
                       tray->icon_->DismissContextMenu();
                   })
        .SetMethod("setContextMenu", &TrayObject::AssignMenu)
        .SetMethod("getBounds", &TrayObject::ScreenRect);
  }

  // Returns false with a script error already thrown, so callers just return. It has to run before
  // each use of icon_, which is null after Dispose.
  bool CheckAlive(v8::Isolate* isolate) {
    if (icon_)
      return true;
    ScriptErrorThrower(isolate).ThrowError(kTrayDestroyedError);
    return false;
  }

  // Shared by the normal and the pressed image: `apply` names the icon's setter. A value that
  // fails to convert leaves the current image as it was. The handle is picked for the system's
  // small icon width, which is read on each call.
  void ApplyImage(v8::Isolate* isolate,
                  v8::Local<v8::Value> value,
                  void (NotificationAreaIconBase::*apply)(winsys::HICON)) {
    ImageObject* image = nullptr;
    if (!ImageFromValue(isolate, value, &image, kImageConvertThrow) || !image)
      return;
    ((*icon_).*apply)(image->IconForSize(winsys::GetSystemMetrics(winsys::SM_CXSMICON)));
  }

  // Dropping self_ lets the wrapper be collected once the script lets go of it; the object itself
  // lives on until then, with icon_ empty. A second call finds the three fields empty and changes
  // nothing.
  void Dispose() {
    self_.Reset();
    menu_.Reset();
    icon_.reset();
  }

  bool IsDisposed() { return !icon_; }

  // Validates and gathers the options before touching the icon, so a refused call shows nothing.
  // Title and content must be strings, though empty ones pass; the other options fall back to the
  // defaults of TrayBalloonOptions.
  void ShowBalloon(v8::Isolate* isolate, v8::Local<v8::Object> options_object) {
    if (!CheckAlive(isolate))
      return;
    v8_helpers::Dictionary options(isolate, options_object);
    TrayBalloonOptions balloon;
    v8::Local<v8::Value> title;
    v8::Local<v8::Value> content;
    if (!options.Get(kBalloonTitleKey, &title) || !title->IsString() ||
        !options.Get(kBalloonContentKey, &content) || !content->IsString()) {
      ScriptErrorThrower(isolate).ThrowError(kTrayBalloonError);
      return;
    }
    v8_helpers::ConvertFromV8(isolate, title, &balloon.title);
    v8_helpers::ConvertFromV8(isolate, content, &balloon.content);
    ImageObject* image = nullptr;
    v8::Local<v8::Value> icon;
    // An undefined icon counts as none. Another value must convert to an image, or the call ends
    // with no balloon shown.
    if (options.Get(kBalloonIconKey, &icon) && !icon->IsUndefined() &&
        (!ImageFromValue(isolate, icon, &image, kImageConvertThrow) || !image)) {
      return;
    }
    std::string kind;
    v8::Local<v8::Value> kind_value;
    if (options.Get(kBalloonKindKey, &kind_value) && kind_value->IsString() &&
        v8_helpers::ConvertFromV8(isolate, kind_value, &kind)) {
      // An unknown kind is not an error: no row matches and icon_kind keeps its default.
      for (const BalloonKind& entry : kBalloonKinds) {
        if (entry.name == kind)
          balloon.icon_kind = entry.kind;
      }
    }
    ReadBoolean(options, kBalloonLargeIconKey, &balloon.large_icon);
    ReadBoolean(options, kBalloonNoSoundKey, &balloon.no_sound);
    ReadBoolean(options, kBalloonQuietTimeKey, &balloon.respect_quiet_time);
    // This follows the reading of largeIcon because that flag decides the size: the system's large
    // icon width when it is true, the small one otherwise.
    if (image) {
      balloon.icon = image->IconForSize(
          winsys::GetSystemMetrics(balloon.large_icon ? winsys::SM_CXICON : winsys::SM_CXSMICON));
    }
    icon_->ShowBalloon(balloon);
  }

  // Takes real booleans only. A 1 or the string "true" leaves `*out` at its default, so callers
  // must have set it beforehand.
  static void ReadBoolean(const v8_helpers::Dictionary& options, std::string_view key, bool* out) {
    v8::Local<v8::Value> value;
    if (options.Get(key, &value) && value->IsBoolean())
      *out = value->IsTrue();
  }

  // Accepts no arguments, a menu, a menu and a position, or a position alone. What is left out
  // stays a default point or an empty menu pointer.
  void ShowMenu(v8_helpers::Arguments* args) {
    v8::Isolate* isolate = args->isolate();
    if (!CheckAlive(isolate))
      return;
    gfx::Point position;
    base::WeakPtr<ScriptMenuModel> menu;
    if (args->Length() > 0) {
      // The first argument is peeked at, so it is still there for GetPoint if it is no menu. In
      // popUpContextMenu(menu, point) the point is argument 2; in popUpContextMenu(point) it is
      // argument 1, and the error message names it accordingly.
      if (MenuObject* menu_object =
              WrappedNativeObjectFromWrapper<MenuObject>(isolate, args->PeekNext())) {
        args->Skip();
        menu = menu_object->model()->GetWeakPtr();
        if (args->Length() >= 2 && !GetPoint(args, 2, &position))
          return;
      } else if (!GetPoint(args, 1, &position)) {
        return;
      }
    }
    icon_->ShowContextMenu(position, menu);
  }

  // The argument at `position_index` (1-based) as a point; throws its type error otherwise.
  static bool GetPoint(v8_helpers::Arguments* args, int position_index, gfx::Point* position) {
    // The value is held before the argument is skipped, since the error message describes its
    // type.
    v8::Local<v8::Value> value = args->PeekNext();
    args->Skip();
    if (ScriptToPoint(args->isolate(), value, position))
      return true;
    args->ThrowTypeError(v8_helpers::ArgumentConversionErrorMessage(
        position_index, "a point", v8_helpers::DescribeValueType(value)));
    return false;
  }

  // Null detaches the menu, a menu replaces the old one, and anything else, undefined included,
  // throws while the current menu stays attached.
  void AssignMenu(v8::Isolate* isolate, v8::Local<v8::Value> value) {
    if (!CheckAlive(isolate))
      return;
    if (value->IsNull()) {
      menu_.Reset();
      icon_->AttachContextMenu(nullptr);
      return;
    }
    MenuObject* menu = WrappedNativeObjectFromWrapper<MenuObject>(isolate, value);
    if (!menu) {
      ScriptErrorThrower(isolate).ThrowTypeError(kTrayMenuError);
      return;
    }
    // The icon receives the native model, while the Global holds the script wrapper that belongs
    // to it. Both must change together, or the kept wrapper would no longer be that of the
    // attached menu.
    menu_.Reset(isolate, value);
    icon_->AttachContextMenu(menu->model());
  }

  // The empty rectangle after a failed check only satisfies the return type; the script sees the
  // error.
  gfx::Rect ScreenRect(v8::Isolate* isolate) {
    if (!CheckAlive(isolate))
      return gfx::Rect();
    return icon_->QueryBounds();
  }

  // Emits `name` with the modifier object first, then the bounds and the position when given.
  void EmitWithModifiers(std::string_view name,
                         int modifiers,
                         const gfx::Rect* bounds,
                         const gfx::Point* position) {
    RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
      // The list begins with the event name, as the wrapper's emit method expects. A click thus
      // yields name, modifiers, bounds, position, whereas a pointer movement has no bounds and
      // yields name, modifiers, position.
      std::vector<v8::Local<v8::Value>> arguments = {v8_helpers::StringToV8(isolate, name),
                                                     ModifierFlagsToEventDict(isolate, modifiers)};
      if (bounds)
        arguments.push_back(RectToScript(isolate, *bounds));
      if (position)
        arguments.push_back(PointToScript(isolate, *position));
      CallScriptMethod(isolate, wrapper, kEmitMethodName, std::move(arguments));
    });
  }

  // For events without data. They go through EmitPreventableEvent, so listeners get an event
  // object rather than the modifier object of the pointer events.
  void EmitPlain(std::string_view name) {
    RunWithWrapper([name](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
      EmitPreventableEvent(isolate, wrapper, name, &EmitEventWithObject);
    });
  }

  // TrayIconObserver:
  void OnTrayClicked(const gfx::Rect& bounds, const gfx::Point& location, int modifiers) override {
    EmitWithModifiers(kTrayClickEvent, modifiers, &bounds, &location);
  }
  void OnTrayDoubleClicked(const gfx::Rect& bounds, int modifiers) override {
    EmitWithModifiers(kTrayDoubleClickEvent, modifiers, &bounds, nullptr);
  }
  void OnTrayMiddleClicked(const gfx::Rect& bounds, int modifiers) override {
    EmitWithModifiers(kTrayMiddleClickEvent, modifiers, &bounds, nullptr);
  }
  void OnTrayRightClicked(const gfx::Rect& bounds, int modifiers) override {
    EmitWithModifiers(kTrayRightClickEvent, modifiers, &bounds, nullptr);
  }
  void OnTrayBalloonShown() override { EmitPlain(kTrayBalloonShowEvent); }
  void OnTrayBalloonClicked() override { EmitPlain(kTrayBalloonClickEvent); }
  void OnTrayBalloonClosed() override { EmitPlain(kTrayBalloonClosedEvent); }
  void OnTrayMouseEntered(const gfx::Point& location, int modifiers) override {
    EmitWithModifiers(kTrayMouseEnterEvent, modifiers, nullptr, &location);
  }
  void OnTrayMouseExited(const gfx::Point& location, int modifiers) override {
    EmitWithModifiers(kTrayMouseLeaveEvent, modifiers, nullptr, &location);
  }
  void OnTrayMouseMoved(const gfx::Point& location, int modifiers) override {
    EmitWithModifiers(kTrayMouseMoveEvent, modifiers, nullptr, &location);
  }

  // Keeps the wrapper (and this object) alive until destroy().
  v8::Global<v8::Object> self_;
  // The context menu's wrapper, kept alive while it is the icon's.
  v8::Global<v8::Value> menu_;
  // Null once destroyed; CheckAlive and IsDisposed have no other flag to consult.
  std::unique_ptr<NotificationAreaIconBase> icon_;
};

}  // namespace

std::optional<winsys::GUID> TrayGuidFromText(std::string_view text) {
  // Braces are stripped only as a pair: 38 characters become 36, while a single brace leaves 37
  // and fails the length test below.
  if (text.size() >= 2 && text.front() == '{' && text.back() == '}')
    text = text.substr(1, text.size() - 2);
  // 8-4-4-4-12 hexadecimal digits; the bytes in the order the text gives them.
  constexpr size_t kDashes[] = {8, 13, 18, 23};
  if (text.size() != 36)
    return std::nullopt;
  winsys::GUID guid = {};
  size_t byte = 0;
  // The index moves by one over a dash and by two over a byte. The groups between dashes have even
  // lengths, so a pair never straddles a dash and i + 1 stays within the 36 characters.
  for (size_t i = 0; i < text.size();) {
    if (std::find(std::begin(kDashes), std::end(kDashes), i) != std::end(kDashes)) {
      if (text[i] != '-')
        return std::nullopt;
      ++i;
      continue;
    }
    const int high = HexDigit(text[i]);
    const int low = HexDigit(text[i + 1]);
    if (high < 0 || low < 0)
      return std::nullopt;
    // The 32 digits fill exactly 16 bytes. "3f" gives 3 * 16 + 15 = 63.
    guid[byte++] = static_cast<uint8_t>(high * 16 + low);
    i += 2;
  }
  return guid;
}

void InitializeTrayModule(v8::Local<v8::Object> exports,
                          v8::Local<v8::Value> module,
                          v8::Local<v8::Context> context,
                          void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> constructor;
  // A class that cannot be made stops the process here rather than leaving a module without its
  // constructor.
  CHECK(TrayObject::GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor))
      << "cannot make the tray class ";
  exports->Set(context, v8_helpers::StringToV8(isolate, kTrayClassName), constructor).Check();
}

void RegisterTrayModule(NotificationAreaIconFactory factory) {
  // Stored before the module is offered, so that a script able to load the module finds the
  // factory in place.
  Factory() = factory;
  ProvideBuiltinModule(kTrayModuleName, &InitializeTrayModule);
}

}  // namespace brindlex
