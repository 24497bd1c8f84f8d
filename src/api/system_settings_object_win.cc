/*
 * Gives scripts one system-settings object that answers questions about Windows colours, media
 * access and animations, and emits events when colours change. The queries ask the system afresh
 * on each call and keep nothing. Changes come in two ways: a window of the object's own receives
 * the accent colour message, and a listener, made once launching has finished, reports system
 * colour changes. Both end in an event on the script wrapper. The remembered accent text serves
 * only to drop repeated messages.
 */
#include "src/api/system_settings_object_win.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/base/logging.h"
#include "engine/ui/animation_settings.h"
#include "engine/ui/system_color_change_listener.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/lifecycle_controller.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/color_text.h"
#include "winsys/window/desktop_settings.h"
#include "winsys/window/system_metrics.h"
#include "winsys/window/window.h"

namespace brindlex {

namespace {

// Pairs a script name with the index that GetSysColor takes.
struct SystemColorName {
  std::string_view name;
  int index;
};

// The system colours by the names scripts give, sorted by name for the binary search.
constexpr SystemColorName kSystemColors[] = {
    {"3d-dark-shadow", 21},
    {"3d-face", 15},
    {"3d-highlight", 20},
    {"3d-light", 22},
    {"3d-shadow", 16},
    {"active-border", 10},
    {"active-caption", 2},
    {"active-caption-gradient", 27},
    {"app-workspace", 12},
    {"button-text", 18},
    {"caption-text", 9},
    {"desktop", 1},
    {"disabled-text", 17},
    {"highlight", 13},
    {"highlight-text", 14},
    {"hotlight", 26},
    {"inactive-border", 11},
    {"inactive-caption", 3},
    {"inactive-caption-gradient", 28},
    {"inactive-caption-text", 19},
    {"info-background", 24},
    {"info-text", 23},
    {"menu", 4},
    {"menu-highlight", 29},
    {"menu-text", 7},
    {"menubar", 30},
    {"scrollbar", 0},
    {"window", 5},
    {"window-frame", 6},
    {"window-text", 8},
};
// The indexes run from 0 to 30 without 25, which makes 30 entries; a row added or lost by mistake
// stops the build.
static_assert(std::size(kSystemColors) == 30);
// The lookup is a binary search and would miss names in an unsorted table, so the order is proved
// at compile time. A hyphen sorts before letters: "menu-text" comes before "menubar".
static_assert(std::is_sorted(std::begin(kSystemColors),
                             std::end(kSystemColors),
                             [](const SystemColorName& a, const SystemColorName& b) {
                               return a.name < b.name;
                             }));

constexpr std::string_view kMicrophoneMedia = "microphone";
constexpr std::string_view kCameraMedia = "camera";
constexpr std::string_view kScreenMedia = "screen";

// The window manager's ARGB colour as eight lower-case digits RRGGBBAA.
std::string ColorizationToText(uint32_t argb) {
  // Eight digits and the terminating null. The shift moves alpha from the top byte to the bottom:
  // 0xC40078D7 becomes 0x0078D7C4, written "0078d7c4".
  char text[9];
  std::snprintf(text, sizeof(text), "%08x", (argb << 8) | (argb >> 24));
  return text;
}

std::string SystemColorText(v8::Isolate* isolate, const std::string& name) {
  // Finds the first entry not less than the name, which for an unknown name is a neighbour or the
  // end. Hence both tests below, with the end ruled out before the entry is read.
  const auto* found = std::lower_bound(
      std::begin(kSystemColors), std::end(kSystemColors), name,
      [](const SystemColorName& entry, const std::string& key) { return entry.name < key; });
  if (found == std::end(kSystemColors) || found->name != name) {
    ScriptErrorThrower(isolate).ThrowError(std::string(kUnknownColorError) + name);
    // The empty string is only a filler, as the thrown error is what the script sees.
    return std::string();
  }
  // A COLORREF holds red in its lowest byte, so it is converted to ARGB before it is written as
  // text.
  return ColorToTextWithAlpha(winsys::ColorRefToArgb(winsys::GetSysColor(found->index)),
                              /*with_prefix=*/true);
}

std::string AccentColorText() {
  winsys::DWORD colorization = 0;
  // The call requires this output, but the result does not depend on it.
  bool opaque = false;
  // A failed read gives an empty string and throws nothing, so scripts have to expect one.
  if (winsys::FAILED(winsys::DwmGetColorizationColor(&colorization, &opaque)))
    return std::string();
  return ColorizationToText(colorization);
}

std::string_view DeviceAccessText(int32_t status) {
  switch (status) {
    case winsys::kDeviceAccessUnspecified:
      return kMediaAccessNotDetermined;
    case winsys::kDeviceAccessAllowed:
      return kMediaAccessGranted;
    case winsys::kDeviceAccessDeniedByUser:
      return kMediaAccessDenied;
    case winsys::kDeviceAccessDeniedBySystem:
      return kMediaAccessRestricted;
    // Covers status numbers outside the four named ones, so that a value always maps to some text.
    default:
      return kMediaAccessUnknown;
  }
}

// Microphone and camera are looked up in the system; the screen is reported as granted without
// asking. Any other type throws, and the empty string returned with it is not meant to be used.
std::string MediaAccessText(v8::Isolate* isolate, const std::string& media_type) {
  winsys::DeviceClass device_class;
  if (media_type == kMicrophoneMedia) {
    device_class = winsys::DeviceClass::kAudioCapture;
  } else if (media_type == kCameraMedia) {
    device_class = winsys::DeviceClass::kVideoCapture;
  } else if (media_type == kScreenMedia) {
    return std::string(kMediaAccessGranted);
  } else {
    ScriptErrorThrower(isolate).ThrowError(kInvalidMediaTypeError);
    return std::string();
  }
  int32_t status = winsys::kDeviceAccessAllowed;
  if (winsys::FAILED(winsys::GetDeviceAccessStatus(device_class, &status))) {
    LOG(ERROR) << "the access status of " << media_type << " could not be read";
    // Set again because the failed call may have written to status. A failed read is thus logged
    // and reported as granted.
    status = winsys::kDeviceAccessAllowed;
  }
  return std::string(DeviceAccessText(status));
}

v8::Local<v8::Value> AnimationSettings(v8::Isolate* isolate) {
  v8_helpers::Dictionary settings = v8_helpers::Dictionary::CreateEmpty(isolate);
  // Read once and used for two keys, so rich and scroll animations cannot disagree within one
  // result.
  const bool enabled = ui::AnimationsEnabled();
  settings.Set(kRichAnimationKey, enabled);
  settings.Set(kScrollAnimationKey, enabled);
  settings.Set(kReducedMotionKey, ui::PrefersReducedMotion());
  return settings.GetHandle();
}

// Joins three roles: the native side of a script object, a lifecycle observer while launching is
// unfinished, and the delegate of the colour listener. The window and the listener both point back
// at the object, so the destructor has to cut them off.
class SystemSettingsObject : public WrappedNativeObject,
                             public LifecycleObserver,
                             public ui::SystemColorChangeListener::Delegate {
 public:
  // Its address identifies the class when the template is looked up, so there must be a single
  // instance.
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kSystemSettingsClassName};

  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate) {
    // Built on the emitter template, so that scripts can subscribe to the events on the object.
    return GetOrCreateClassTemplate(isolate, &kWrapperInfo, nullptr, &BuildPrototype,
                                    GetEmitterObjectTemplate(isolate));
  }

  // The colour listener is made at once if launching is done, otherwise in OnFinishLaunching.
  // Without a lifecycle controller there is no listener, and only accent changes can be reported.
  SystemSettingsObject() {
    LifecycleController* lifecycle = LifecycleControllerGet();
    if (lifecycle && lifecycle->is_ready()) {
      color_listener_ = std::make_unique<ui::SystemColorChangeListener>(this);
    } else if (lifecycle) {
      lifecycle->AddObserver(this);
      observing_ = true;
    }
    // A zero-sized popup that is not shown. It is a top-level window because Windows broadcasts
    // the colorization message to those and not to message-only windows.
    window_ = winsys::CreateWindowEx(0, kSystemSettingsWindowClass, u"", winsys::WS_POPUP, 0, 0, 0,
                                     0, nullptr, &WindowProc, this);
  }

  ~SystemSettingsObject() override {
    if (window_) {
      // DestroyWindow sends messages to WindowProc before it returns; with the pointer cleared
      // first, they no longer reach an object that is being destroyed.
      winsys::SetWindowLongPtr(window_, winsys::GWLP_USERDATA, 0);
      winsys::DestroyWindow(window_);
    }
    if (observing_) {
      // The controller is fetched again and tested, since it may be gone by the time the object is
      // destroyed.
      if (LifecycleController* lifecycle = LifecycleControllerGet())
        lifecycle->RemoveObserver(this);
    }
    color_listener_.reset();
  }

  // The result is empty if the wrapper could not be made; the caller then still owns the object
  // and must delete it.
  v8::MaybeLocal<v8::Object> Wrap(v8::Isolate* isolate) {
    return CreateWrapper(isolate, GetClassTemplate(isolate));
  }

 private:
  // The methods capture nothing and ignore the object they are given, because their answers come
  // from the system and not from its fields. isAeroGlassEnabled is a fixed true.
  static void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
    ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(),
                                kSystemSettingsClassName)
        .SetMethod("getColor",
                   [](SystemSettingsObject*, v8::Isolate* isolate, const std::string& name) {
                     return SystemColorText(isolate, name);
                   })
        .SetMethod("getAccentColor", [](SystemSettingsObject*) { return AccentColorText(); })
        .SetMethod("getMediaAccessStatus",
                   [](SystemSettingsObject*, v8::Isolate* isolate, const std::string& type) {
                     return MediaAccessText(isolate, type);
                   })
        .SetMethod("isAeroGlassEnabled", [](SystemSettingsObject*) { return true; })
        .SetMethod("getAnimationSettings", [](SystemSettingsObject*, v8::Isolate* isolate) {
          return AnimationSettings(isolate);
        });
  }

  static winsys::LRESULT WindowProc(winsys::HWND hwnd,
                                    winsys::UINT message,
                                    winsys::WPARAM wparam,
                                    winsys::LPARAM lparam) {
    // Null while no object is attached to the window, for instance after the destructor has
    // cleared it; such messages get only the default handling.
    auto* object = reinterpret_cast<SystemSettingsObject*>(
        winsys::GetWindowLongPtr(hwnd, winsys::GWLP_USERDATA));
    // For this message wparam carries the new colour as ARGB, so it need not be read back from the
    // system.
    if (object && message == winsys::WM_DWMCOLORIZATIONCOLORCHANGED)
      object->OnColorizationChanged(static_cast<uint32_t>(wparam));
    return winsys::DefWindowProc(hwnd, message, wparam, lparam);
  }

  void OnColorizationChanged(uint32_t argb) {
    std::string text = ColorizationToText(argb);
    // Windows can send the message again with the same colour. The remembered text starts empty
    // and a colour has eight digits, so the first message emits an event.
    if (text == accent_color_)
      return;
    accent_color_ = std::move(text);
    RunWithWrapper([this](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
      EmitPreventableEvent<std::string_view>(isolate, wrapper, kAccentColorChangedEvent,
                                             &EmitEventWithObjectAndString, accent_color_);
    });
  }

  // LifecycleObserver:
  void OnFinishLaunching(base::Value::Dict launch_info) override {
    // Runs only for an object made before launching finished. observing_ stays true, so the
    // destructor still removes the observer.
    color_listener_ = std::make_unique<ui::SystemColorChangeListener>(this);
  }

  // ui::SystemColorChangeListener::Delegate:
  void OnSystemColorsChanged() override {
    // Carries no colour values; a script that wants them calls getColor again.
    RunWithWrapper([](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
      EmitPreventableEvent(isolate, wrapper, kSystemColorsChangedEvent, &EmitEventWithObject);
    });
  }

  winsys::HWND window_ = nullptr;
  // The last accent colour announced, as RRGGBBAA; empty until the first message, even if
  // getAccentColor was called.
  std::string accent_color_;
  // True once the object has registered with the lifecycle controller, so the destructor removes
  // only what was added.
  bool observing_ = false;
  std::unique_ptr<ui::SystemColorChangeListener> color_listener_;
};

}  // namespace

void InitializeSystemSettingsModule(v8::Local<v8::Object> exports,
                                    v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context,
                                    void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  // Created bare because the wrapper takes it over on success; until Wrap() has succeeded, this
  // function has to free it.
  auto* object = new SystemSettingsObject();
  v8::Local<v8::Object> wrapper;
  if (!object->Wrap(isolate).ToLocal(&wrapper)) {
    delete object;
    // Leaves the exports without the settings property instead of ending the process.
    return;
  }
  exports->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kSystemSettingsKey), wrapper)
      .Check();
}

// Only names the initialiser to the module table; the window and the observer come into being when
// the module is initialised.
void RegisterSystemSettingsModule() {
  ProvideBuiltinModule(kSystemSettingsModuleName, &InitializeSystemSettingsModule);
}

}  // namespace brindlex
