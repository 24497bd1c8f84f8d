/*
 * Builds the script-visible window class and exports it from a built-in module.
 * RegisterWindowModule hands over InitializeWindowModule, which gets the class through
 * WindowClassTemplate and puts the constructor, with its static lookups, on the exports. A member
 * call from script arrives with its WindowObject and takes one of three ways: straight to the host
 * window through kForward, through a small adapter here that reads optional arguments or reshapes
 * values, or to a method of WindowObject itself. The dialog lookups at the end use the same class
 * template to translate between script windows and host windows. No state is kept here.
 */
#include "src/api/window_module.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "engine/ui/widget.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/application_object.h"
#include "src/api/image_converter.h"
#include "src/api/page_view_object.h"
#include "src/api/script_view.h"
#include "src/api/window_object.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/shared_script_function.h"
#include "src/bindings/wrapper_binding.h"
#include "src/browser/dialog_settings_converter.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/color_text.h"

namespace brindlex {

namespace {

// A member that runs one host-window operation with the member's own arguments.
template <auto kOperation>
struct HostForward;

// The partial specialization takes the member pointer apart, so the result and parameter types of
// Run come from the host operation's own signature. A change to that signature therefore changes
// what the script member accepts and returns, with no edit here.
template <typename R, typename... Arguments, R (HostWindow::*kOperation)(Arguments...)>
struct HostForward<kOperation> {
  static R Run(WindowObject* window, Arguments... arguments) {
    // The arguments are passed on as lvalues, so a host operation that takes an rvalue reference
    // cannot be forwarded this way and needs an adapter of its own. The window must still have its
    // host window when this runs.
    return (window->host_window()->*kOperation)(arguments...);
  }
};

// Const member functions have a different pointer type, which the specialization above does not
// match; without this one, forwarding a const host operation would not compile.
template <typename R, typename... Arguments, R (HostWindow::*kOperation)(Arguments...) const>
struct HostForward<kOperation> {
  static R Run(WindowObject* window, Arguments... arguments) {
    return (window->host_window()->*kOperation)(arguments...);
  }
};

// Gives a plain function pointer whose first parameter is the window, the same shape as the
// handwritten adapters below, so both kinds can be given to SetMethod. The named operation must
// not be overloaded, because an auto template parameter cannot choose between overloads.
template <auto kOperation>
constexpr auto kForward = &HostForward<kOperation>::Run;

// Script sees a size as a two-element list with the width first: 800 by 600 becomes [800, 600].
std::vector<int32_t> SizeToList(const gfx::Size& size) {
  return {size.width(), size.height()};
}

// A size member's two dimensions: below 1 means none.
gfx::Size SizeArgument(int32_t width, int32_t height) {
  // Each dimension is clamped on its own, so (-5, 300) becomes 0 by 300 and the height is kept.
  return gfx::Size(std::max(width, 0), std::max(height, 0));
}

// The optional animate flag after a member's own arguments: only a boolean is taken.
bool AnimateArgument(v8_helpers::Arguments* args) {
  // Peeking leaves the argument in place, so its type can be tested before it is consumed. The
  // handle is empty when the call has no further argument.
  v8::Local<v8::Value> next = args->PeekNext();
  bool animate = false;
  // Truthy values are not converted: a 1 or a string in this place leaves the flag false and stays
  // unread.
  if (!next.IsEmpty() && next->IsBoolean())
    args->GetNext(&animate);
  return animate;
}

// An optional dictionary after a member's own arguments, consumed when it is one.
ScriptDictionary OptionalDictionary(v8_helpers::Arguments* args) {
  // The result has an empty handle when no dictionary was given, which OptionalBool checks for.
  // Callers can therefore pass it on without testing it first.
  ScriptDictionary dictionary(args->isolate());
  v8::Local<v8::Value> next = args->PeekNext();
  // The conversion works on the peeked value, so a successful one must still step past the
  // argument; a value of another kind is left for whoever reads next.
  if (!next.IsEmpty() && DictionaryFromValue(args->isolate(), next, &dictionary))
    args->Skip();
  return dictionary;
}

// Reads a switch that is off by default: a missing dictionary, a missing key and a value that does
// not convert all give false.
bool OptionalBool(const ScriptDictionary& dictionary, std::string_view key) {
  bool value = false;
  // The handle is tested first because Get must not run on a dictionary that was never filled.
  if (dictionary.GetHandle().IsEmpty() || !dictionary.Get(key, &value))
    return false;
  return value;
}

// An adapter rather than a kForward entry because the animate flag is optional for the script,
// while the host operation takes it as a second argument.
void SetBounds(WindowObject* window, const gfx::Rect& bounds, v8_helpers::Arguments* args) {
  window->host_window()->SetWindowBounds(bounds, AnimateArgument(args));
}

void SetContentBounds(WindowObject* window, const gfx::Rect& bounds, v8_helpers::Arguments* args) {
  window->host_window()->SetContentAreaBounds(bounds, AnimateArgument(args));
}

// Unlike the bounds setters, this takes two loose numbers, so they pass through SizeArgument and a
// negative one reaches the host as 0.
void SetContentSize(WindowObject* window,
                    int32_t width,
                    int32_t height,
                    v8_helpers::Arguments* args) {
  window->host_window()->SetContentAreaSize(SizeArgument(width, height), AnimateArgument(args));
}

// Coordinates are not clamped as sizes are, since a monitor to the left of or above the primary
// one has negative positions.
void SetPosition(WindowObject* window, int32_t x, int32_t y, v8_helpers::Arguments* args) {
  window->host_window()->SetWindowPosition(gfx::Point(x, y), AnimateArgument(args));
}

// A dimension of 0 or below reaches the host as 0, so (-1, 200) sets a minimum of 0 by 200.
void SetMinimumSize(WindowObject* window, int32_t width, int32_t height) {
  window->host_window()->SetMinWindowSize(SizeArgument(width, height));
}

// Clamped in the same way as the minimum; the two limits are not compared with each other here.
void SetMaximumSize(WindowObject* window, int32_t width, int32_t height) {
  window->host_window()->SetMaxWindowSize(SizeArgument(width, height));
}

// The script gives one number or two, and the second counts only when it is a number; otherwise it
// stays 0.
void SetSheetOffset(WindowObject* window, double first, v8_helpers::Arguments* args) {
  double second = 0;
  v8::Local<v8::Value> next = args->PeekNext();
  if (!next.IsEmpty() && next->IsNumber())
    args->GetNext(&second);
  // The order is swapped on purpose of the host's signature: script arguments (10, 4) become
  // SetOffsetPair(4, 10), and a lone 10 becomes SetOffsetPair(0, 10).
  window->host_window()->SetOffsetPair(second, first);
}

// The host reports by its return value whether it could use the source id; false becomes a script
// error, so the caller does not take the move for done.
void MoveAbove(WindowObject* window, const std::string& source_id, v8_helpers::Arguments* args) {
  if (!window->host_window()->PlaceAboveWindow(source_id))
    ScriptErrorThrower(args->isolate()).ThrowError(kInvalidMediaSourceIdError);
}

// For a modal window the call does nothing and raises no error.
void ShowInactive(WindowObject* window) {
  if (!window->host_window()->is_modal())
    window->host_window()->ShowWindowInactive();
}

// Forwarding is off unless the options dictionary turns it on, so each call sets both values anew:
// a later call without options clears an earlier forward.
void SetIgnoreMouseEvents(WindowObject* window, bool ignore, v8_helpers::Arguments* args) {
  const bool forward = OptionalBool(OptionalDictionary(args), kIgnoreMouseForwardKey);
  window->host_window()->SetMousePassThrough(ignore, forward);
}

// The dictionary is read once into a local because OptionalDictionary consumes the argument; a
// second call for the second key would look at whatever follows it.
void SetVisibleOnAllWorkspaces(WindowObject* window, bool visible, v8_helpers::Arguments* args) {
  ScriptDictionary options = OptionalDictionary(args);
  window->host_window()->SetOptionSwitch(visible, OptionalBool(options, kVisibleOnFullScreenKey),
                                         OptionalBool(options, kSkipTransformProcessTypeKey));
}

// The extra size is optional. When the next argument is absent or not a size, the ratio is applied
// with the default, empty one.
void SetAspectRatio(WindowObject* window, double ratio, v8_helpers::Arguments* args) {
  gfx::Size extra_size;
  v8::Local<v8::Value> next = args->PeekNext();
  if (!next.IsEmpty() && ScriptToSize(args->isolate(), next, &extra_size))
    args->Skip();
  window->host_window()->KeepAspectRatio(ratio, extra_size);
}

void SetOverlayIcon(WindowObject* window,
                    const gfx::MultiScaleImage& icon,
                    const std::string& description) {
  window->host_window()->SetTaskbarOverlay(icon, description);
}

// The host's colour value is turned into hex text, so script gets a string rather than a number.
std::string GetBackgroundColor(WindowObject* window) {
  return ColorToHexText(window->host_window()->GetWindowBackgroundColor());
}

// The host keeps a level, not a flag: 0 reads as false and every other level as true.
bool IsAlwaysOnTop(WindowObject* window) {
  return window->host_window()->GetAlwaysOnTopLevel() != 0;
}

std::string GetMediaSourceId(WindowObject* window) {
  return window->host_window()->GetCaptureSourceId().ToText();
}

// Goes to the widget under the host window, not to an operation of the host window itself, so
// kForward cannot serve here.
void SetShape(WindowObject* window, const std::vector<gfx::Rect>& rects) {
  window->host_window()->widget()->SetShape(rects);
}

bool IsModal(WindowObject* window) {
  return window->host_window()->is_modal();
}

int32_t GetId(WindowObject* window) {
  return window->id();
}

// The window gets both the view's script wrapper and its native view, which must belong to the
// same ScriptView.
void SetContentView(WindowObject* window, v8::Isolate* isolate, ScriptView* view) {
  window->SetContentView(isolate, view->GetWrapper(), view->view());
}

// The script function is wrapped as a native callback of two values and moved into the window,
// which keeps hooks by message number; the result is the window's own answer.
bool HookWindowMessage(WindowObject* window,
                       v8::Isolate* isolate,
                       uint32_t message,
                       v8::Local<v8::Function> function) {
  WindowMessageCallback callback;
  FunctionToTwoValueCallback(isolate, function, &callback);
  return window->HookWindowMessage(message, std::move(callback));
}

// Members that only take their arguments on this platform, and the two with fixed answers.
void IgnoreText(WindowObject*, const std::string&) {}
void IgnoreBool(WindowObject*, bool) {}
void IgnoreObjects(WindowObject*, const std::vector<v8::Local<v8::Object>>&) {}
void IgnoreObject(WindowObject*, v8::Local<v8::Object>) {}
// The second text is optional, so it is read from the remaining arguments instead of being
// declared as a parameter.
void IgnoreTexts(WindowObject*, const std::string&, v8_helpers::Arguments* args) {
  std::string ignored;
  v8::Local<v8::Value> next = args->PeekNext();
  if (!next.IsEmpty() && next->IsString())
    args->GetNext(&ignored);
}
void IgnoreNothing(WindowObject*) {}
// The matching setter ignores its text, so this stays empty whatever the script has set.
std::string NoRepresentedFilename(WindowObject*) {
  return std::string();
}
// Stays false even after setDocumentEdited(true), because that call is ignored too.
bool NotEdited(WindowObject*) {
  return false;
}

// Fills the prototype that all windows share, so nothing added here may depend on a particular
// window; each function gets its window as the first argument.
void BuildWindowPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  // Several members take their names from event constants, such as kWindowCloseEvent, so the
  // method and the event share one text. Changing such a constant renames the script method as
  // well.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kWindowTypeName)
      .SetMethod(kWindowCloseEvent, kForward<&HostWindow::CloseWindow>)
      .SetMethod(kWindowFocusEvent, &WindowObject::Focus)
      .SetMethod(kWindowBlurEvent, &WindowObject::Blur)
      .SetMethod("isFocused", kForward<&HostWindow::IsWindowFocused>)
      .SetMethod(kWindowShowEvent, kForward<&HostWindow::ShowWindow>)
      .SetMethod("showInactive", &ShowInactive)
      .SetMethod(kWindowHideEvent, kForward<&HostWindow::HideWindow>)
      .SetMethod("isVisible", kForward<&HostWindow::IsHostWindowVisible>)
      .SetMethod("isEnabled", kForward<&HostWindow::IsWindowEnabled>)
      .SetMethod("setEnabled", kForward<&HostWindow::SetWindowEnabled>)
      .SetMethod(kWindowMaximizeEvent, kForward<&HostWindow::MaximizeWindow>)
      .SetMethod(kWindowUnmaximizeEvent, kForward<&HostWindow::UnmaximizeWindow>)
      .SetMethod("isMaximized", kForward<&HostWindow::IsWindowMaximized>)
      .SetMethod(kWindowMinimizeEvent, kForward<&HostWindow::MinimizeWindow>)
      .SetMethod(kWindowRestoreEvent, kForward<&HostWindow::RestoreWindow>)
      .SetMethod("isMinimized", kForward<&HostWindow::IsWindowMinimized>)
      .SetMethod("setFullScreen", kForward<&HostWindow::SetWindowFullscreen>)
      .SetMethod("isFullScreen", kForward<&HostWindow::IsWindowFullscreen>)
      .SetMethod("setBounds", &SetBounds)
      .SetMethod("getBounds", kForward<&HostWindow::GetWindowBounds>)
      .SetMethod("isNormal", kForward<&HostWindow::IsInNormalState>)
      .SetMethod("getNormalBounds", kForward<&HostWindow::GetNormalStateBounds>)
      .SetMethod("setSize", &WindowObject::SetSize)
      .SetMethod(
          "getSize",
          +[](WindowObject* window) { return SizeToList(window->host_window()->GetWindowSize()); })
      .SetMethod("setContentBounds", &SetContentBounds)
      .SetMethod("getContentBounds", kForward<&HostWindow::GetContentAreaBounds>)
      .SetMethod("setContentSize", &SetContentSize)
      .SetMethod(
          "getContentSize",
          +[](WindowObject* window) {
            // The plus before the lambda turns it into a plain function pointer, the form the
            // named functions also have when given to SetMethod. This works only while the lambda
            // captures nothing.
            return SizeToList(window->host_window()->GetContentAreaSize());
          })
      .SetMethod("setMinimumSize", &SetMinimumSize)
      .SetMethod(
          "getMinimumSize",
          +[](WindowObject* window) {
            return SizeToList(window->host_window()->GetMinWindowSize());
          })
      .SetMethod("setMaximumSize", &SetMaximumSize)
      .SetMethod(
          "getMaximumSize",
          +[](WindowObject* window) {
            return SizeToList(window->host_window()->GetMaxWindowSize());
          })
      .SetMethod("setSheetOffset", &SetSheetOffset)
      .SetMethod("moveAbove", &MoveAbove)
      .SetMethod("moveTop", kForward<&HostWindow::RaiseToTop>)
      .SetMethod("setResizable", kForward<&HostWindow::SetWindowResizable>)
      .SetMethod("isResizable", kForward<&HostWindow::IsWindowResizable>)
      .SetMethod("setMovable", kForward<&HostWindow::SetWindowMovable>)
      .SetMethod("isMovable", kForward<&HostWindow::IsWindowMovable>)
      .SetMethod("setMinimizable", kForward<&HostWindow::SetWindowMinimizable>)
      .SetMethod("isMinimizable", kForward<&HostWindow::IsWindowMinimizable>)
      .SetMethod("setMaximizable", kForward<&HostWindow::SetWindowMaximizable>)
      .SetMethod("isMaximizable", kForward<&HostWindow::IsWindowMaximizable>)
      .SetMethod("setFullScreenable", kForward<&HostWindow::SetWindowFullscreenable>)
      .SetMethod("isFullScreenable", kForward<&HostWindow::IsWindowFullscreenable>)
      .SetMethod("setClosable", kForward<&HostWindow::SetWindowClosable>)
      .SetMethod("isClosable", kForward<&HostWindow::IsWindowClosable>)
      .SetMethod("setAlwaysOnTop", &WindowObject::SetAlwaysOnTop)
      .SetMethod("isAlwaysOnTop", &IsAlwaysOnTop)
      .SetMethod("center", kForward<&HostWindow::CenterWindow>)
      .SetMethod("setPosition", &SetPosition)
      .SetMethod(
          "getPosition",
          +[](WindowObject* window) {
            // One position is read and then split, so x and y come from the same moment; the list
            // has x first.
            const gfx::Point position = window->host_window()->GetWindowPosition();
            return std::vector<int32_t>{position.x(), position.y()};
          })
      .SetMethod("setTitle", kForward<&HostWindow::SetWindowTitle>)
      .SetMethod("getTitle", kForward<&HostWindow::GetWindowTitle>)
      .SetProperty("accessibleTitle", kForward<&HostWindow::GetTextPropertyA>,
                   kForward<&HostWindow::SetTextPropertyA>)
      .SetMethod("flashFrame", kForward<&HostWindow::SetAttentionFlash>)
      .SetMethod("setSkipTaskbar", kForward<&HostWindow::SetTaskbarSkipped>)
      .SetMethod("setSimpleFullScreen", kForward<&HostWindow::SetWindowFullscreenVariant>)
      .SetMethod("isSimpleFullScreen", kForward<&HostWindow::IsWindowFullscreenVariant>)
      .SetMethod("setKiosk", kForward<&HostWindow::SetSpecialMode>)
      .SetMethod("isKiosk", kForward<&HostWindow::IsSpecialMode>)
      .SetMethod("isTabletMode", kForward<&HostWindow::InTabletMode>)
      .SetMethod("setBackgroundColor", &WindowObject::SetBackgroundColor)
      .SetMethod("getBackgroundColor", &GetBackgroundColor)
      .SetMethod("setHasShadow", kForward<&HostWindow::SetWindowShadow>)
      .SetMethod("hasShadow", kForward<&HostWindow::HasWindowShadow>)
      .SetMethod("setOpacity", kForward<&HostWindow::SetWindowOpacity>)
      .SetMethod("getOpacity", kForward<&HostWindow::GetWindowOpacity>)
      .SetMethod("setShape", &SetShape)
      .SetMethod("setRepresentedFilename", &IgnoreText)
      .SetMethod("getRepresentedFilename", &NoRepresentedFilename)
      .SetMethod("setDocumentEdited", &IgnoreBool)
      .SetMethod("isDocumentEdited", &NotEdited)
      .SetMethod("setIgnoreMouseEvents", &SetIgnoreMouseEvents)
      .SetMethod("setContentProtection", kForward<&HostWindow::SetCaptureExclusion>)
      .SetMethod("setFocusable", kForward<&HostWindow::SetWindowFocusable>)
      .SetMethod("isFocusable", kForward<&HostWindow::IsWindowFocusable>)
      .SetMethod("setMenu", &WindowObject::SetMenu)
      .SetMethod("removeMenu", &WindowObject::RemoveMenu)
      .SetMethod("setParentWindow", &WindowObject::SetParentWindow)
      .SetMethod("setBrowserView", &WindowObject::SetPageView)
      .SetMethod("addBrowserView", &WindowObject::AddPageView)
      .SetMethod("removeBrowserView", &WindowObject::RemovePageView)
      .SetMethod("setTopBrowserView", &WindowObject::RaisePageView)
      .SetMethod("setContentView", &SetContentView)
      .SetMethod("getMediaSourceId", &GetMediaSourceId)
      .SetMethod("getNativeWindowHandle", &WindowObject::GetNativeWindowHandle)
      .SetMethod("setProgressBar", &WindowObject::SetProgressBar)
      .SetMethod("setOverlayIcon", &SetOverlayIcon)
      .SetMethod("setVisibleOnAllWorkspaces", &SetVisibleOnAllWorkspaces)
      .SetMethod("isVisibleOnAllWorkspaces", kForward<&HostWindow::GetOptionSwitch>)
      .SetMethod("setVibrancy", &WindowObject::SetVibrancy)
      .SetMethod("setBackgroundMaterial", kForward<&HostWindow::ApplyBackgroundMaterial>)
      .SetMethod("_setTouchBarItems", &IgnoreObjects)
      .SetMethod("_refreshTouchBarItem", &IgnoreText)
      .SetMethod("_setEscapeTouchBarItem", &IgnoreObject)
      .SetMethod("setAutoHideMenuBar", kForward<&HostWindow::SetMenuBarAutoHiding>)
      .SetMethod("isMenuBarAutoHide", kForward<&HostWindow::IsMenuBarAutoHiding>)
      .SetMethod("setMenuBarVisibility", kForward<&HostWindow::ShowMenuBar>)
      .SetMethod("isMenuBarVisible", kForward<&HostWindow::IsMenuBarShown>)
      .SetMethod("setAspectRatio", &SetAspectRatio)
      .SetMethod("previewFile", &IgnoreTexts)
      .SetMethod("closeFilePreview", &IgnoreNothing)
      .SetMethod("getContentView", &WindowObject::GetContentView)
      .SetMethod("getParentWindow", &WindowObject::GetParentWrapper)
      .SetMethod("getChildWindows", &WindowObject::GetChildWrappers)
      .SetMethod("getBrowserView", &WindowObject::GetPageView)
      .SetMethod("getBrowserViews", &WindowObject::GetPageViews)
      .SetMethod("isModal", &IsModal)
      .SetMethod("setThumbarButtons", &WindowObject::SetThumbarButtons)
      .SetMethod("setIcon", &WindowObject::SetIconFromValue)
      .SetMethod("hookWindowMessage", &HookWindowMessage)
      .SetMethod("isWindowMessageHooked", &WindowObject::IsWindowMessageHooked)
      .SetMethod("unhookWindowMessage", &WindowObject::UnhookWindowMessage)
      .SetMethod("unhookAllWindowMessages", &WindowObject::UnhookAllWindowMessages)
      .SetMethod("setThumbnailClip", &WindowObject::SetThumbnailClip)
      .SetMethod("setThumbnailToolTip", &WindowObject::SetThumbnailToolTip)
      .SetMethod("setAppDetails", &WindowObject::SetAppDetails)
      .SetProperty("id", &GetId);
  InstallDestroyableMethods(isolate, class_template);
}

// Runs when script constructs a window. WindowObject::New reads the constructor's arguments
// itself, so nothing may be taken from args before it.
void ConstructWindow(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  // Must be in place before New runs, or an exception raised during construction could not be
  // noticed here.
  v8::TryCatch try_catch(info.GetIsolate());
  WindowObject* window = WindowObject::New(&args);
  // A caught exception is passed on unchanged and the function returns at once, so the script sees
  // the original error and not a later, more general one.
  if (try_catch.HasCaught()) {
    try_catch.ReThrow();
    return;
  }
  if (!window)
    args.ThrowError();
}

// Tells two cases apart: null when no window has the id, and undefined when the window exists but
// its wrapper is gone.
v8::Local<v8::Value> FromId(v8::Isolate* isolate, int32_t id) {
  WindowObject* window = WindowObject::FromId(id);
  if (!window)
    return v8::Null(isolate);
  v8::Local<v8::Object> wrapper = window->GetWrapper();
  if (wrapper.IsEmpty())
    return v8::Undefined(isolate);
  return wrapper;
}

std::vector<v8::Local<v8::Value>> GetAllWindows() {
  return WindowObject::ListAllWrappers();
}

// The dialogs' "window" option: an open script window names its native window.
HostWindow* DialogWindowFromScript(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // The downcast rests on the class template given to FromWrapper, which ties the value to the
  // window class; passing another template here would make the cast wrong.
  auto* window = static_cast<WindowObject*>(
      WrappedNativeObject::FromWrapper(isolate, value, WindowClassTemplate(isolate)));
  return window ? window->host_window() : nullptr;
}

// Looks for the host window by mapping every listed wrapper back through DialogWindowFromScript,
// so both directions use the same rule. The cost grows with the number of windows, and a host with
// no script window gives null.
v8::Local<v8::Value> DialogWindowToScript(v8::Isolate* isolate, HostWindow* host) {
  for (v8::Local<v8::Value> wrapper : WindowObject::ListAllWrappers()) {
    if (DialogWindowFromScript(isolate, wrapper) == host)
      return wrapper;
  }
  return v8::Null(isolate);
}

}  // namespace

// The exported constructor and the dialog lookup both come here. V8 recognises an object only as
// an instance of the very template it was made from, so the two must get the same one.
v8::Local<v8::FunctionTemplate> WindowClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &WindowObject::kWrapperInfo, &ConstructWindow,
                                  &BuildWindowPrototype, GetEmitterObjectTemplate(isolate));
}

void InitializeWindowModule(v8::Local<v8::Object> exports,
                            v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context,
                            void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  // The application decides what the last window's close does (it quits, unless the script
  // listens): it must observe the lifecycle as soon as windows can exist.
  GetApplicationObject();
  // Without the constructor the module would have nothing to export, so a failure stops the
  // process instead of leaving the exports half filled.
  v8::Local<v8::Function> constructor;
  CHECK(WindowClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor))
      << "cannot make the window class ";
  // The lookups are set on the constructor function itself, so script calls them on the class and
  // not on a window.
  v8_helpers::Dictionary statics(isolate, constructor);
  SetScriptMethod(statics, kWindowFromIdName, &FromId);
  SetScriptMethod(statics, kWindowGetAllName, &GetAllWindows);
  // Check stops the process if defining the property raised an exception, so that failure cannot
  // pass unnoticed.
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kWindowTypeName), constructor)
      .Check();
}

// Only registers functions; no class is made until InitializeWindowModule runs with a context.
void RegisterWindowModule() {
  ProvideBuiltinModule(kWindowModuleName, &InitializeWindowModule);
  // The pair is script to host first, then host to script. Handing over functions lets the dialog
  // code translate its window option without knowing WindowObject.
  SetDialogWindowLookup({&DialogWindowFromScript, &DialogWindowToScript});
}

}  // namespace brindlex
