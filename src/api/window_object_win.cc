// The window object's parts that reach the platform's own window: its icons and its taskbar
// thumbnail (toolbar buttons, clip, tooltip).
#include "src/api/window_object.h"

#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/v8/converter.h"
#include "src/api/image_converter.h"
#include "src/api/image_object.h"
#include "src/bindings/argument_helpers.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/shared_script_function.h"
#include "src/ui/taskbar_buttons_controller_win.h"
#include "src/ui/toolkit_host_window_win.h"
#include "winsys/window/system_metrics.h"

namespace brindlex {

namespace {

// Every host window of this platform is a toolkit window.
ToolkitHostWindow* ToolkitWindowOf(HostWindow* window) {
  return static_cast<ToolkitHostWindow*>(window);
}

// The value of `key` on `object`, read in the current context; empty when the read threw.
v8::Local<v8::Value> ReadKey(v8::Isolate* isolate,
                             v8::Local<v8::Object> object,
                             std::string_view key) {
  v8::Local<v8::Value> value;
  if (!object->Get(isolate->GetCurrentContext(), v8_helpers::StringToV8(isolate, key))
           .ToLocal(&value)) {
    return {};
  }
  return value;
}

// One button: the keys are read in the order click, tooltip, flags, icon. Only the icon decides:
// a button without a usable one fails; the other keys keep their defaults when they do not
// convert.
bool ThumbnailButtonFromScript(v8::Isolate* isolate,
                               v8::Local<v8::Value> value,
                               ThumbnailToolbarButton* button) {
  if (!value->IsObject())
    return false;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Value> click = ReadKey(isolate, object, kThumbnailButtonClickKey);
  if (click.IsEmpty())
    return false;
  FunctionToRepeatingCallback(isolate, click, &button->click);
  v8::Local<v8::Value> tooltip = ReadKey(isolate, object, kThumbnailButtonTooltipKey);
  if (tooltip.IsEmpty())
    return false;
  if (tooltip->IsString())
    v8_helpers::ConvertFromV8(isolate, tooltip, &button->tooltip);
  v8::Local<v8::Value> flags = ReadKey(isolate, object, kThumbnailButtonFlagsKey);
  if (flags.IsEmpty())
    return false;
  if (std::vector<std::string> names; v8_helpers::ConvertFromV8(isolate, flags, &names))
    button->flags = std::move(names);
  v8::Local<v8::Value> icon = ReadKey(isolate, object, kThumbnailButtonIconKey);
  // ScriptToImage takes a missing image as none; a button needs one.
  return !icon.IsEmpty() && !icon->IsNullOrUndefined() &&
         ScriptToImage(isolate, icon, &button->icon);
}

// The array of buttons; `buttons` changes only when every element converted.
bool ThumbnailButtonsFromScript(v8::Isolate* isolate,
                                v8::Local<v8::Value> value,
                                std::vector<ThumbnailToolbarButton>* buttons) {
  if (value.IsEmpty() || !value->IsArray())
    return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<ThumbnailToolbarButton> converted;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    if (!array->Get(context, i).ToLocal(&element))
      return false;
    ThumbnailToolbarButton button;
    if (!ThumbnailButtonFromScript(isolate, element, &button))
      return false;
    converted.push_back(std::move(button));
  }
  *buttons = std::move(converted);
  return true;
}

}  // namespace

void WindowObject::SetIconFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  ImageObject* image = nullptr;
  // A value that is no image changes nothing and reports nothing.
  constexpr int kReportNothing = -1;
  if (!ImageFromValue(isolate, value, &image, kReportNothing) || !image)
    return;
  ToolkitWindowOf(host_window())
      ->SetWindowIcons(image->IconForSize(winsys::GetSystemMetrics(winsys::SM_CXSMICON)),
                       image->IconForSize(winsys::GetSystemMetrics(winsys::SM_CXICON)));
}

bool WindowObject::SetThumbarButtons(v8_helpers::Arguments* args) {
  std::vector<ThumbnailToolbarButton> buttons;
  bool converted = false;
  {
    v8::TryCatch try_catch(args->isolate());
    converted = ThumbnailButtonsFromScript(args->isolate(), args->PeekNext(), &buttons);
    if (try_catch.HasCaught()) {
      // A getter of a button threw: that is what the script sees.
      try_catch.ReThrow();
      return false;
    }
  }
  if (!converted) {
    SkipArgumentAndThrow(args);
    return false;
  }
  args->Skip();
  ToolkitHostWindow* window = ToolkitWindowOf(host_window());
  return window->taskbar().SetThumbnailButtons(window->GetWindowHandle(), buttons);
}

bool WindowObject::SetThumbnailClip(const gfx::Rect& clip) {
  ToolkitHostWindow* window = ToolkitWindowOf(host_window());
  return window->taskbar().SetThumbnailClip(window->GetWindowHandle(), clip);
}

bool WindowObject::SetThumbnailToolTip(const std::string& tooltip) {
  ToolkitHostWindow* window = ToolkitWindowOf(host_window());
  return window->taskbar().SetThumbnailTooltip(window->GetWindowHandle(),
                                               base::UTF8ToUTF16(tooltip));
}

void WindowObject::SetAppDetails(v8::Isolate* isolate, v8::Local<v8::Object> details_object) {
  ScriptDictionary details(isolate, details_object);
  std::u16string app_id;
  winsys::WindowRelaunchDetails relaunch;
  details.Get(kAppDetailsAppIdKey, &app_id);
  base::FilePath icon_path;
  if (details.Get(kAppDetailsIconPathKey, &icon_path))
    relaunch.icon_path = base::UTF8ToUTF16(icon_path.value());
  details.Get(kAppDetailsIconIndexKey, &relaunch.icon_index);
  details.Get(kAppDetailsCommandKey, &relaunch.command);
  details.Get(kAppDetailsDisplayNameKey, &relaunch.display_name);
  const winsys::HWND hwnd = host_window()->GetWindowHandle();
  winsys::SetWindowAppUserModelID(hwnd, app_id);
  winsys::SetWindowRelaunchDetails(hwnd, relaunch);
}

}  // namespace brindlex
