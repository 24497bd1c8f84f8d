/*
 * Gives scripts the displays, the cursor position and conversions between screen pixels and DIPs,
 * and tells them when displays change. The module exports a create function; each successful call
 * makes a native object with a script wrapper, which observes the screen from its constructor to
 * its destructor. Queries ask the screen at the time of the call. Changes take a longer way: the
 * observer methods post a task, and that task emits the event on the wrapper. The point and
 * rectangle conversions need no such object and go to the process's screen directly.
 */
#include "src/api/screen_object.h"

#include <utility>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/window_object.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_event.h"
#include "src/bindings/script_method.h"
#include "src/browser/lifecycle_controller.h"
#include "src/startup/builtin_modules.h"
#include "src/ui/host_window.h"

namespace brindlex {
namespace {

// Yields undefined instead of a half-filled array when an element cannot be stored. An empty list
// of displays gives an empty array.
v8::Local<v8::Value> DisplayListToScript(v8::Isolate* isolate,
                                         const std::vector<display::Display>& displays) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> list = v8::Array::New(isolate, static_cast<int>(displays.size()));
  for (uint32_t index = 0; index < displays.size(); ++index) {
    // Defines an own element, so setters that a script put on Array.prototype are not run.
    // FromMaybe(false) treats a thrown exception like a refusal.
    if (!list->CreateDataProperty(context, index, DisplayToScript(isolate, displays[index]))
             .FromMaybe(false)) {
      return v8::Undefined(isolate);
    }
  }
  return list;
}

// The conversions take no receiver (any object will do, or none): they convert through the
// screen the process has.
gfx::PointF ScreenToDipPoint(const gfx::PointF& pixels) {
  // The casts cut toward zero before the conversion, so 10.9 becomes 10 and -0.5 becomes 0. The
  // result is therefore a whole DIP position even though its type holds fractions.
  const gfx::Point dip = display::Screen::GetScreen()->ScreenToDIPPoint(
      gfx::Point(static_cast<int>(pixels.x()), static_cast<int>(pixels.y())));
  return gfx::PointF(static_cast<float>(dip.x()), static_cast<float>(dip.y()));
}

gfx::Point DipToScreenPoint(const gfx::Point& dip) {
  return display::Screen::GetScreen()->DIPToScreenPoint(dip);
}

// Reads (window or null, rectangle); answers false, with the cursor's error thrown, for anything
// else. `window_display` is the display of the window, or null for none.
bool ReadWindowAndRect(v8_helpers::Arguments* args,
                       const display::Display** window_display,
                       gfx::Rect* rect) {
  *window_display = nullptr;
  // Only peeked at, because null has to be told apart before anything is consumed. The handle is
  // empty when the script passed no arguments; that case falls to the window branch and its error.
  v8::Local<v8::Value> first = args->PeekNext();
  if (!first.IsEmpty() && first->IsNull()) {
    args->Skip();
  } else {
    WindowObject* window = nullptr;
    // A window object may have no host window behind it, and then there are no bounds to find a
    // display by. It is refused like an argument of the wrong type.
    if (!args->GetNext(&window) || !window->host_window()) {
      args->ThrowError();
      return false;
    }
    *window_display =
        &display::Screen::GetScreen()->GetDisplayMatching(window->host_window()->GetWindowBounds());
  }
  // The cursor now stands behind the window or the null, so this reads the second argument in both
  // cases.
  if (!args->GetNext(rect)) {
    args->ThrowError();
    return false;
  }
  return true;
}

// Takes the argument cursor itself because its first argument may be a window or null. After a
// false from ReadWindowAndRect() an error is already thrown, so it returns without setting a
// result.
void ScreenToDipRect(v8_helpers::Arguments* args) {
  const display::Display* window_display = nullptr;
  gfx::Rect pixels;
  if (!ReadWindowAndRect(args, &window_display, &pixels))
    return;
  // With a window, the window's display decides the conversion, even for a rectangle that lies on
  // another one. With null, the screen is left to work from the rectangle.
  args->Return(window_display ? display::Screen::ScreenToDIPRectIn(*window_display, pixels)
                              : display::Screen::GetScreen()->ScreenToDIPRect(pixels));
}

// The reverse of ScreenToDipRect(), with the same arguments, the same errors and the same choice
// of display.
void DipToScreenRect(v8_helpers::Arguments* args) {
  const display::Display* window_display = nullptr;
  gfx::Rect dip;
  if (!ReadWindowAndRect(args, &window_display, &dip))
    return;
  args->Return(window_display ? display::Screen::DIPToScreenRectIn(*window_display, dip)
                              : display::Screen::GetScreen()->DIPToScreenRect(dip));
}

}  // namespace

// Names come out in the order of the table, not of the bits: a change of rotation and bounds gives
// bounds first, then rotation. Bits without an entry are dropped, so the list may be empty though
// something changed. A new metric needs a row here to reach scripts by name.
std::vector<std::string> DisplayMetricNames(uint32_t changed_metrics) {
  constexpr std::pair<uint32_t, std::string_view> kNames[] = {
      {display::kDisplayMetricBounds, kDisplayBoundsKey},
      {display::kDisplayMetricWorkArea, kDisplayWorkAreaKey},
      {display::kDisplayMetricDeviceScaleFactor, kDisplayScaleFactorKey},
      {display::kDisplayMetricRotation, kDisplayRotationKey},
  };
  std::vector<std::string> names;
  for (const auto& [bit, name] : kNames) {
    if (changed_metrics & bit)
      names.emplace_back(name);
  }
  return names;
}

// static
void ScreenObject::Create(v8_helpers::Arguments* arguments) {
  v8::Isolate* isolate = arguments->isolate();
  // No lifecycle controller counts as not ready. The check is made when the script calls, not when
  // the module loads, so a script may load the module early and create the object later.
  LifecycleController* lifecycle = LifecycleControllerGet();
  if (!lifecycle || !lifecycle->is_ready()) {
    ScriptErrorThrower(isolate).ThrowError(kScreenBeforeReadyError);
    return;
  }
  // Asked only after the ready check, so a script that is merely too early gets the error about
  // readiness and not the one about a missing screen.
  display::Screen* screen = display::Screen::GetScreen();
  if (!screen) {
    ScriptErrorThrower(isolate).ThrowError(kNoScreenError);
    return;
  }
  // Nothing is shared between calls: a script that calls twice gets two objects, each observing
  // the screen and emitting its own events.
  auto* object = new ScreenObject(screen);
  v8::Local<v8::Object> wrapper;
  if (!object->CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper)) {
    // Without a wrapper nothing else refers to the object, so it is deleted by hand; the
    // destructor also takes it off the screen's observers. After success this function must not
    // delete it.
    delete object;
    return;
  }
  arguments->Return(wrapper);
}

// Notifications can arrive from here on, before CreateWrapper() has run. They are only posted, and
// EmitDisplayEvent() checks for the wrapper.
ScreenObject::ScreenObject(display::Screen* screen) : screen_(screen) {
  screen_->AddObserver(this);
}

// Uses the stored pointer, so the screen must outlive each object that observes it.
ScreenObject::~ScreenObject() {
  screen_->RemoveObserver(this);
}

// static
v8::Local<v8::FunctionTemplate> ScreenObject::GetClassTemplate(v8::Isolate* isolate) {
  // No constructor callback is passed, since objects are made by Create(). The emitter's template
  // is handed in because display events are emitted on the wrapper.
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr,
                                  &BuildClassTemplate, GetEmitterObjectTemplate(isolate));
}

// static
void ScreenObject::BuildClassTemplate(v8::Isolate* isolate,
                                      v8::Local<v8::FunctionTemplate> class_template) {
  // For the four conversions, which are free functions and use no ScreenObject. They are set as
  // finished templates, so a script can detach one from the object and still call it; the other
  // methods are members and need their object.
  constexpr v8_helpers::InvokeOptions kWithoutReceiver{false, kScreenTypeName};
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kScreenTypeName)
      .SetMethod(kGetCursorScreenPointMethod, &ScreenObject::GetCursorScreenPoint)
      .SetMethod(kGetPrimaryDisplayMethod, &ScreenObject::GetPrimaryDisplay)
      .SetMethod(kGetAllDisplaysMethod, &ScreenObject::GetAllDisplays)
      .SetMethod(kGetDisplayNearestPointMethod, &ScreenObject::GetDisplayNearestPoint)
      .SetValue(kScreenToDipPointMethod,
                CreateTemplateMethod(isolate, &ScreenToDipPoint, kWithoutReceiver))
      .SetValue(kDipToScreenPointMethod,
                CreateTemplateMethod(isolate, &DipToScreenPoint, kWithoutReceiver))
      .SetValue(kScreenToDipRectMethod,
                CreateTemplateMethod(isolate, &ScreenToDipRect, kWithoutReceiver))
      .SetValue(kDipToScreenRectMethod,
                CreateTemplateMethod(isolate, &DipToScreenRect, kWithoutReceiver))
      .SetMethod(kGetDisplayMatchingMethod, &ScreenObject::GetDisplayMatching);
}

gfx::Point ScreenObject::GetCursorScreenPoint() {
  return screen_->GetCursorScreenPoint();
}

v8::Local<v8::Value> ScreenObject::GetPrimaryDisplay(v8::Isolate* isolate) {
  return DisplayToScript(isolate, screen_->GetPrimaryDisplay());
}

v8::Local<v8::Value> ScreenObject::GetAllDisplays(v8::Isolate* isolate) {
  return DisplayListToScript(isolate, screen_->GetAllDisplays());
}

v8::Local<v8::Value> ScreenObject::GetDisplayNearestPoint(v8::Isolate* isolate,
                                                          const gfx::Point& point) {
  return DisplayToScript(isolate, screen_->GetDisplayNearestPoint(point));
}

v8::Local<v8::Value> ScreenObject::GetDisplayMatching(v8::Isolate* isolate, const gfx::Rect& rect) {
  return DisplayToScript(isolate, screen_->GetDisplayMatching(rect));
}

void ScreenObject::OnDisplayAdded(const display::Display& display) {
  // No metrics for an added or removed display; EmitDisplayEvent() would not pass them on for
  // these events anyway.
  PostDisplayEvent(kDisplayAddedEvent, display, {});
}

void ScreenObject::OnDisplayRemoved(const display::Display& display) {
  PostDisplayEvent(kDisplayRemovedEvent, display, {});
}

void ScreenObject::OnDisplayMetricsChanged(const display::Display& display, uint32_t changed) {
  // The bits are turned into names now, so the posted task carries plain strings.
  PostDisplayEvent(kDisplayMetricsChangedEvent, display, DisplayMetricNames(changed));
}

// Listeners run from a task of their own, never inside the screen's notification: a listener
// that changes the displays or opens a window cannot re-enter the change being told.
void ScreenObject::PostDisplayEvent(std::string_view event,
                                    const display::Display& display,
                                    std::vector<std::string> metrics) {
  // The event names are constants; the weak receiver drops the task once the object is gone.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&ScreenObject::EmitDisplayEvent, weak_factory_.GetWeakPtr(), event,
                                display, std::move(metrics)));
}

// Runs as a task with no script on the stack, so it has to set up the handle scope and the context
// itself. Each early return drops the event silently, as no caller is left to hear of a failure.
void ScreenObject::EmitDisplayEvent(std::string_view event,
                                    const display::Display& display,
                                    const std::vector<std::string>& metrics) {
  // The weak pointer covers only a deleted object; one that is alive but has no isolate is caught
  // here, before the handle scope needs it.
  if (!isolate())
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  // The wrapper may be gone while the native object remains, and without it there is neither a
  // target for the event nor a context to enter.
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
    return;
  // Entered before any conversion, so that the objects made below belong to the context the
  // wrapper was created in.
  v8::Context::Scope context_scope(context);
  std::vector<v8::Local<v8::Value>> arguments = {DisplayToScript(isolate(), display)};
  // Listeners of this event get a second argument, the array of metric names, which is passed even
  // when empty. The other two events carry the display alone.
  if (event == kDisplayMetricsChangedEvent)
    arguments.push_back(v8_helpers::ConvertToV8(isolate(), metrics));
  const ScriptEvent script_event = CreateScriptEvent(isolate());
  if (script_event.IsEmpty())
    return;
  EmitEventWithArguments(isolate(), wrapper, event, script_event.wrapper, std::move(arguments));
}

void InitializeScreenModule(v8::Local<v8::Object> exports,
                            v8::Local<v8::Value> module,
                            v8::Local<v8::Context> context,
                            void* priv) {
  // Only the create function is exported; the screen is not touched while the module loads.
  SetScriptMethod(v8_helpers::Dictionary(context->GetIsolate(), exports), kCreateScreenFunction,
                  &ScreenObject::Create);
}

void RegisterScreenModule() {
  ProvideBuiltinModule(kScreenModuleName, &InitializeScreenModule);
}

}  // namespace brindlex
