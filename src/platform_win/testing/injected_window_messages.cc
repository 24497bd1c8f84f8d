/*
 * Lets the main script act on the application's windows as the system would, and read back what
 * they show. Functions that concern one window first turn its id into a system handle with
 * WindowHandle(), then call winsys::testing, send a message or ask the window's own objects. The
 * readers copy the answer into new script objects, which do not follow later changes.
 * InitializeWindowTestingModule() puts these functions on one exports object together with the
 * menu and tray functions.
 */
#include "src/platform_win/testing/injected_window_messages.h"

#include <v8.h>

#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/window_object.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/platform_win/testing/injected_menu_choices.h"
#include "src/platform_win/testing/injected_tray_events.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/color_text.h"
#include "src/ui/taskbar_buttons_controller_win.h"
#include "src/ui/toolkit_frame_view_win.h"
#include "src/ui/toolkit_host_window_win.h"
#include "winsys/testing/window_test_api.h"
#include "winsys/window/dwm.h"
#include "winsys/window/taskbar_list.h"
#include "winsys/window/window.h"

namespace brindlex::testing {
namespace {

// The system handle of the open window `id`; null after throwing when there is none.
winsys::HWND WindowHandle(v8::Isolate* isolate, int32_t id) {
  // The id is looked up anew in each call, so a script that keeps the id of a closed window gets
  // the TypeError and not an old handle.
  WindowObject* window = WindowObject::FromId(id);
  if (!window) {
    ScriptErrorThrower(isolate).ThrowTypeError(kNoSuchWindowError);
    return nullptr;
  }
  return window->host_window()->GetWindowHandle();
}

// A RECT holds edges, not a size: x 10 and width 200 give left 10 and right 210. FromRECT() turns
// this back by subtraction.
winsys::RECT ToRECT(const gfx::Rect& rect) {
  return {rect.x(), rect.y(), rect.right(), rect.bottom()};
}

v8::Local<v8::Value> FromRECT(v8::Isolate* isolate, const winsys::RECT& rect) {
  return RectToScript(
      isolate, gfx::Rect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

// The edge names of a user resize, by WMSZ_* number.
winsys::WPARAM SizingEdge(const std::string& edge) {
  const std::pair<std::string_view, winsys::WPARAM> kEdges[] = {
      {"left", winsys::WMSZ_LEFT},
      {"right", winsys::WMSZ_RIGHT},
      {"top", winsys::WMSZ_TOP},
      {"top-left", winsys::WMSZ_TOPLEFT},
      {"top-right", winsys::WMSZ_TOPRIGHT},
      {"bottom", winsys::WMSZ_BOTTOM},
      {"bottom-left", winsys::WMSZ_BOTTOMLEFT},
      {"bottom-right", winsys::WMSZ_BOTTOMRIGHT},
  };
  for (const auto& [name, value] : kEdges) {
    if (name == edge)
      return value;
  }
  // An unknown edge does not throw. It gives 0, which is none of the WMSZ_* numbers, as these run
  // from 1 to 8.
  return 0;
}

// The rectangle goes in and comes out through the same variable, as in WM_SIZING, whose handler
// may change it in place. The script gets what is in it after the call, which equals the proposal
// when the window accepted the step unchanged.
v8::Local<v8::Value> InjectSizing(v8::Isolate* isolate,
                                  int32_t id,
                                  const std::string& edge,
                                  const gfx::Rect& proposed) {
  winsys::HWND hwnd = WindowHandle(isolate, id);
  // The empty result goes with the TypeError that WindowHandle() has thrown: the script sees the
  // error and no value. The other functions here stop in the same way.
  if (!hwnd)
    return {};
  winsys::RECT rect = ToRECT(proposed);
  winsys::testing::InjectSizing(hwnd, SizingEdge(edge), &rect);
  return FromRECT(isolate, rect);
}

// Exchanges the rectangle as InjectSizing() does; there is no edge to name, because a move drags
// the whole window.
v8::Local<v8::Value> InjectMoving(v8::Isolate* isolate, int32_t id, const gfx::Rect& proposed) {
  winsys::HWND hwnd = WindowHandle(isolate, id);
  if (!hwnd)
    return {};
  winsys::RECT rect = ToRECT(proposed);
  winsys::testing::InjectMoving(hwnd, &rect);
  return FromRECT(isolate, rect);
}

// Ends a series of InjectSizing() or InjectMoving() calls. Each of those is a single step, so the
// script itself has to say when the drag is over.
void InjectExitSizeMove(v8::Isolate* isolate, int32_t id) {
  if (winsys::HWND hwnd = WindowHandle(isolate, id))
    winsys::testing::InjectExitSizeMove(hwnd);
}

void InjectSize(v8::Isolate* isolate,
                int32_t id,
                const std::string& kind,
                int32_t width,
                int32_t height) {
  winsys::HWND hwnd = WindowHandle(isolate, id);
  if (!hwnd)
    return;
  // The starting value serves "restored" and also a kind that matches neither name below. Width
  // and height are passed on as given, whatever the kind.
  winsys::WPARAM size_kind = winsys::SIZE_RESTORED;
  if (kind == "minimized")
    size_kind = winsys::SIZE_MINIMIZED;
  else if (kind == "maximized")
    size_kind = winsys::SIZE_MAXIMIZED;
  winsys::testing::InjectSize(hwnd, size_kind, width, height);
}

void InjectEndSession(v8::Isolate* isolate, int32_t id, bool ending) {
  if (winsys::HWND hwnd = WindowHandle(isolate, id))
    winsys::testing::InjectEndSession(hwnd, ending);
}

void InjectClose(v8::Isolate* isolate, int32_t id) {
  if (winsys::HWND hwnd = WindowHandle(isolate, id))
    winsys::testing::InjectClose(hwnd);
}

void ClickThumbnailButton(v8::Isolate* isolate, int32_t id, uint32_t slot) {
  winsys::HWND hwnd = WindowHandle(isolate, id);
  if (!hwnd)
    return;
  // The system's click message: the notification code in the high word, the button's id below.
  const winsys::WPARAM command =
      (winsys::WPARAM{winsys::THBN_CLICKED} << 16) | (kFirstThumbnailButtonId + slot);
  // SendMessage() returns only after the window procedure has handled the click. The button's id
  // has to fit the low 16 bits, since higher bits would mix with the notification code:
  // THBN_CLICKED is 0x1800, so slot 2 sends 0x18000000 combined with kFirstThumbnailButtonId + 2.
  winsys::SendMessage(hwnd, winsys::WM_COMMAND, command, 0);
}

v8::Local<v8::Value> GetTaskbarProgress(v8::Isolate* isolate, int32_t id) {
  winsys::HWND hwnd = WindowHandle(isolate, id);
  if (!hwnd)
    return {};
  const winsys::testing::TaskbarProgress progress = winsys::testing::GetTaskbarProgress(hwnd);
  ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate);
  result.Set("state", static_cast<uint32_t>(progress.state));
  // Script numbers are doubles, so the two counts are exact up to 2^53.
  result.Set("completed", static_cast<double>(progress.completed));
  result.Set("total", static_cast<double>(progress.total));
  return result.GetHandle();
}

v8::Local<v8::Value> GetThumbnailButtons(v8::Isolate* isolate, int32_t id) {
  winsys::HWND hwnd = WindowHandle(isolate, id);
  if (!hwnd)
    return {};
  std::vector<v8::Local<v8::Value>> buttons;
  for (const winsys::THUMBBUTTON& button : winsys::testing::GetThumbnailButtons(hwnd)) {
    ScriptDictionary entry = ScriptDictionary::CreateEmpty(isolate);
    entry.Set("id", button.iId);
    // These are the raw THBF_* bits. The list is not filtered here, so a script recognises a
    // hidden slot by its THBF_HIDDEN bit.
    entry.Set("flags", static_cast<uint32_t>(button.dwFlags));
    entry.Set("tooltip", base::UTF16ToUTF8(button.szTip));
    entry.Set("hasIcon", button.hIcon != nullptr);
    buttons.push_back(entry.GetHandle());
  }
  return v8::Array::New(isolate, buttons.data(), buttons.size());
}

// A mouse move of the desktop at screen point (x, y), as the low-level mouse hooks see it.
void InjectDesktopMouseMove(int32_t x, int32_t y) {
  winsys::testing::InjectLowLevelMouse(winsys::WM_MOUSEMOVE, x, y);
}

v8::Local<v8::Value> GetAppDetails(v8::Isolate* isolate, int32_t id) {
  winsys::HWND hwnd = WindowHandle(isolate, id);
  if (!hwnd)
    return {};
  std::u16string app_id;
  winsys::WindowRelaunchDetails relaunch;
  // The details come from two reads: the application id on its own, then the icon, command and
  // display name together.
  winsys::GetWindowAppUserModelID(hwnd, &app_id);
  winsys::GetWindowRelaunchDetails(hwnd, &relaunch);
  ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate);
  result.Set("appId", base::UTF16ToUTF8(app_id));
  result.Set("appIconPath", base::UTF16ToUTF8(relaunch.icon_path));
  result.Set("appIconIndex", relaunch.icon_index);
  result.Set("relaunchCommand", base::UTF16ToUTF8(relaunch.command));
  result.Set("relaunchDisplayName", base::UTF16ToUTF8(relaunch.display_name));
  return result.GetHandle();
}

// The caption buttons drawn over the window: their area (window coordinates) with its colours
// as "#AARRGGBB" texts; null when the window draws none.
v8::Local<v8::Value> GetCaptionButtons(v8::Isolate* isolate, int32_t id) {
  // The handle itself is not needed; the call checks the id and throws for an unknown one. This is
  // why FromId(id) is used below without a null test of its own.
  if (!WindowHandle(isolate, id))
    return {};
  // Every host window of this platform is a toolkit window.
  auto* window = static_cast<ToolkitHostWindow*>(WindowObject::FromId(id)->host_window());
  ToolkitFrameView* frame_view = window->toolkit_frame_view();
  CaptionButtonContainer* buttons = frame_view ? frame_view->caption_button_container() : nullptr;
  // Covers both a window without a frame view and a frame view without the button container.
  // Either gives the script null, which it can tell from the error for an unknown id.
  if (!buttons)
    return v8::Null(isolate);
  std::vector<v8::Local<v8::Value>> states;
  // The middle button goes by two kinds, and it is asked for by the one it shows now, so the
  // tooltip fits what the user would see. The list has three entries in the order minimize,
  // maximize or restore, close; a button that is not shown stays in it with visible false.
  const CaptionButtonKind maximize_kind =
      buttons->maximize_shows_restore ? CaptionButtonKind::kRestore : CaptionButtonKind::kMaximize;
  for (CaptionButtonKind kind :
       {CaptionButtonKind::kMinimize, maximize_kind, CaptionButtonKind::kClose}) {
    const CaptionButtonContainer::ButtonState& state = buttons->StateOf(kind);
    ScriptDictionary entry = ScriptDictionary::CreateEmpty(isolate);
    entry.Set("tooltip", CaptionButtonTooltip(kind));
    entry.Set("visible", state.visible);
    entry.Set("enabled", state.enabled);
    entry.Set("hovered", state.hovered);
    entry.Set("pressed", state.pressed);
    states.push_back(entry.GetHandle());
  }
  ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate);
  result.Set("area", RectToScript(isolate, buttons->bounds()));
  // A container without a background colour counts as 0, transparent black, and reads "#00000000".
  result.Set("color", ColorToTextWithAlpha(buttons->GetBackgroundColor().value_or(0), true));
  result.Set("symbolColor", ColorToTextWithAlpha(window->overlay_symbol_color(), true));
  result.Set("buttons", v8::Array::New(isolate, states.data(), states.size()));
  return result.GetHandle();
}

// A non-client mouse message of `kind` ("move", "leave", "down", "up") at screen point (x, y).
void InjectNonClientMouse(v8::Isolate* isolate,
                          int32_t id,
                          const std::string& kind,
                          int32_t x,
                          int32_t y) {
  winsys::HWND hwnd = WindowHandle(isolate, id);
  if (!hwnd)
    return;
  const std::pair<std::string_view, winsys::UINT> kKinds[] = {
      {"move", winsys::WM_NCMOUSEMOVE},
      {"leave", winsys::WM_NCMOUSELEAVE},
      {"down", winsys::WM_NCLBUTTONDOWN},
      {"up", winsys::WM_NCLBUTTONUP},
  };
  // MAKELPARAM() keeps 16 bits of each coordinate, so both have to lie between -32768 and 32767. A
  // negative one, as on a monitor left of the primary one, survives when read as signed: -5
  // travels as 0xFFFB.
  for (const auto& [name, message] : kKinds) {
    if (name != kind)
      continue;
    // The window finds the part under the point itself: no hit-test code is passed.
    winsys::SendMessage(hwnd, message, 0, winsys::MAKELPARAM(x, y));
    return;
  }
  // Reached only with a valid window, as the id is checked first: when both id and kind are
  // unknown, the script gets the error about the id.
  ScriptErrorThrower(isolate).ThrowTypeError("Unknown non-client mouse message kind");
}

// The title bar's dark-mode attribute (0 or 1); null when the window never had one set.
v8::Local<v8::Value> GetDarkTitleBar(v8::Isolate* isolate, int32_t id) {
  winsys::HWND hwnd = WindowHandle(isolate, id);
  if (!hwnd)
    return {};
  uint32_t value = 0;
  // The attribute is a four-byte BOOL, which uint32_t matches in size. A result other than 0
  // (S_OK) means that no value was read, so the script gets null and not the 0 that the variable
  // starts with.
  if (winsys::DwmGetWindowAttribute(hwnd, winsys::DWMWA_USE_IMMERSIVE_DARK_MODE, &value,
                                    sizeof(value)) != 0) {
    return v8::Null(isolate);
  }
  return v8::Integer::NewFromUnsigned(isolate, value);
}

// The system's build number, which decides what the windows made afterwards draw.
void SetSystemBuild(uint32_t build) {
  winsys::testing::SetSystemBuildNumberForTesting(build);
}

// The size the window's content view would like (a picture view: its picture's); null without
// a content view.
v8::Local<v8::Value> GetContentViewPreferredSize(v8::Isolate* isolate, int32_t id) {
  if (!WindowHandle(isolate, id))
    return {};
  views::View* view = WindowObject::FromId(id)->host_window()->content_view();
  if (!view)
    return v8::Null(isolate);
  // This is the view's wish, which need not be the size it has in the window now.
  const gfx::Size size = view->GetPreferredSize();
  ScriptDictionary result = ScriptDictionary::CreateEmpty(isolate);
  result.Set("width", size.width());
  result.Set("height", size.height());
  return result.GetHandle();
}

// A leading v8::Isolate* in a function's signature is not an argument of the script:
// injectSizing(id, edge, rect) arrives as InjectSizing(isolate, id, edge, proposed).
void InitializeWindowTestingModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv) {
  v8_helpers::Dictionary functions(context->GetIsolate(), exports);
  SetScriptMethod(functions, "injectSizing", &InjectSizing);
  SetScriptMethod(functions, "injectMoving", &InjectMoving);
  SetScriptMethod(functions, "injectExitSizeMove", &InjectExitSizeMove);
  SetScriptMethod(functions, "injectSize", &InjectSize);
  SetScriptMethod(functions, "injectEndSession", &InjectEndSession);
  SetScriptMethod(functions, "injectClose", &InjectClose);
  SetScriptMethod(functions, "clickThumbnailButton", &ClickThumbnailButton);
  SetScriptMethod(functions, "injectDesktopMouseMove", &InjectDesktopMouseMove);
  SetScriptMethod(functions, "getTaskbarProgress", &GetTaskbarProgress);
  SetScriptMethod(functions, "getThumbnailButtons", &GetThumbnailButtons);
  SetScriptMethod(functions, "getAppDetails", &GetAppDetails);
  SetScriptMethod(functions, "getCaptionButtons", &GetCaptionButtons);
  SetScriptMethod(functions, "injectNonClientMouse", &InjectNonClientMouse);
  SetScriptMethod(functions, "getDarkTitleBar", &GetDarkTitleBar);
  SetScriptMethod(functions, "setSystemBuild", &SetSystemBuild);
  SetScriptMethod(functions, "getContentViewPreferredSize", &GetContentViewPreferredSize);
  // Both helpers write to this same exports object, so their function names have to differ from
  // those above.
  AddInjectedMenuFunctions(context->GetIsolate(), exports);
  AddInjectedTrayFunctions(context->GetIsolate(), exports);
}

}  // namespace

// Hands over only the module's name and its initializer, so no script context is needed at this
// point.
void InstallInjectedWindowMessagesIfAsked() {
  if (base::CommandLine::ForCurrentProcess()->HasSwitch(kInjectedWindowMessagesSwitch))
    LinkBuiltinModule(kWindowTestingModuleName, &InitializeWindowTestingModule);
}

}  // namespace brindlex::testing
