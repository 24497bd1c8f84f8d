// The offscreen kind of ContentsObjectImpl: the view that takes its page's frames, the paint
// event of each frame, painting and frame rate, and synthetic input.
#include <utility>

#include "engine/content/page_contents.h"
#include "engine/content/widget_host.h"
#include "engine/ui/image.h"
#include "src/api/contents_object_impl.h"
#include "src/api/image_converter.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/input_event_converter.h"
#include "src/ui/host_window.h"
#include "src/ui/offscreen_contents_view.h"
#include "src/ui/offscreen_host_view.h"
#include "src/ui/owner_window_record.h"

namespace brindlex {

// Serves contents whose page draws into bitmaps handed to script instead of into a window. The
// view made here reports a frame to OnOffscreenPaint through a weak pointer, so a frame that comes
// after this object is gone is dropped, and a live object emits it as a paint event. Painting and
// frame-rate calls reach the page's view through OffscreenViewGet, which gives null for other
// kinds or without a page; the setters then do nothing and the getters answer false or 0.
// Synthetic wheel and mouse input goes to the offscreen page view when there is one, else to the
// page's widget.
OffscreenContentsView* ContentsObjectImpl::MakeOffscreenView(bool transparent) {
  return new OffscreenContentsView(
      transparent, base::BindRepeating(&ContentsObjectImpl::OnOffscreenPaint, GetWeakPtr()));
}

void ContentsObjectImpl::OnOffscreenPaint(const gfx::Rect& damage, const gfx::Bitmap& bitmap) {
  Emit(kPaintEvent, damage, gfx::MultiScaleImage::CreateFrom1xBitmap(bitmap));
}

OffscreenContentsView* ContentsObjectImpl::OffscreenViewGet() const {
  // The kind is tested before the cast below because static_cast checks nothing: another kind's
  // view used as an OffscreenContentsView would be undefined behaviour.
  if (!IsOffscreen() || !page())
    return nullptr;
  // An offscreen page's view is always the one its construction made.
  return static_cast<OffscreenContentsView*>(page()->GetView());
}

OffscreenHostView* ContentsObjectImpl::OffscreenPageViewGet() const {
  OffscreenContentsView* view = OffscreenViewGet();
  return view ? view->GetPageView() : nullptr;
}

void ContentsObjectImpl::StartPainting() {
  if (OffscreenContentsView* view = OffscreenViewGet())
    view->SetPainting(true);
}

void ContentsObjectImpl::StopPainting() {
  if (OffscreenContentsView* view = OffscreenViewGet())
    view->SetPainting(false);
}

bool ContentsObjectImpl::IsPainting() const {
  OffscreenContentsView* view = OffscreenViewGet();
  return view && view->IsPainting();
}

void ContentsObjectImpl::SetFrameRate(int32_t frame_rate) {
  if (OffscreenContentsView* view = OffscreenViewGet())
    view->SetFrameRate(frame_rate);
}

int32_t ContentsObjectImpl::GetFrameRate() const {
  OffscreenContentsView* view = OffscreenViewGet();
  return view ? view->GetFrameRate() : 0;
}

void ContentsObjectImpl::Invalidate() {
  if (IsOffscreen()) {
    // The rectangle is in the view's own coordinates, so the origin of the bounds is dropped:
    // bounds at 40,30 of 800 by 600 give 0,0 of 800 by 600.
    if (OffscreenHostView* view = OffscreenPageViewGet())
      view->InvalidateOffscreenRect(gfx::Rect(view->GetOffscreenViewBounds().size()));
    return;
  }
  if (HostWindow* window = owner_window())
    window->InvalidateWindow();
}

// False means that the value could not be read as an event or is of a type not handled here.
// Without a widget or its view the input is dropped and the answer is still true.
bool ContentsObjectImpl::SendInputEvent(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  content::PageContents* contents = page();
  content::WidgetHost* widget = contents ? contents->GetMainWidgetHost() : nullptr;
  if (!widget || !widget->GetView())
    return true;
  const InputEventType type = InputEventTypeFromScript(isolate, value);
  if (content::WebInputEvent::IsKeyboardEventType(type)) {
    content::NativeWebKeyboardEvent event;
    event.event.type = InputEventType::kRawKeyDown;
    event.event.time_stamp = base::TimeTicks::Now();
    if (!ScriptToNativeKeyboardEvent(isolate, value, &event))
      return false;
    // A key-down goes out as a raw key-down even when the converter has overwritten the type set
    // above; other key types stay as converted.
    if (event.event.type == InputEventType::kKeyDown)
      event.event.type = InputEventType::kRawKeyDown;
    // Keys go to the page's widget even offscreen: the view takes only pointer input.
    widget->ForwardKeyboardEvent(event);
    return true;
  }
  if (type == InputEventType::kMouseWheel) {
    content::WebMouseWheelEvent event;
    if (!ScriptToMouseWheelEvent(isolate, value, &event))
      return false;
    if (OffscreenHostView* view = OffscreenPageViewGet()) {
      view->OffscreenForwardWheelEvent(event);
      return true;
    }
    // A window's wheel is a scroll that begins and ends at once.
    event.phase = content::WebMouseWheelEvent::kPhaseBegan;
    widget->ForwardWheelEvent(event, content::WidgetHost::DispatchType::kBlocking);
    // The same event is sent again to end the scroll, so its deltas are cleared first: a delta_y
    // of 120 is then scrolled once, not twice.
    event.delta_x = 0;
    event.delta_y = 0;
    event.phase = content::WebMouseWheelEvent::kPhaseEnded;
    event.has_precise_scrolling_deltas = true;
    widget->ForwardWheelEvent(event, content::WidgetHost::DispatchType::kNonBlocking);
    return true;
  }
  if (content::WebInputEvent::IsMouseEventType(type)) {
    content::WebMouseEvent event;
    if (!ScriptToMouseEvent(isolate, value, &event))
      return false;
    if (OffscreenHostView* view = OffscreenPageViewGet())
      view->OffscreenForwardMouseEvent(event);
    else
      widget->ForwardMouseEvent(event);
    return true;
  }
  return false;
}

gfx::AcceleratedWidget ContentsObjectImpl::GetNativeWindowHandle(content::PageContents* source) {
  if (!IsOffscreen() || source != page())
    return nullptr;
  HostWindow* window = OwnerWindowRecord::FindOwnerWindow(source);
  return window ? window->GetWindowHandle() : nullptr;
}

}  // namespace brindlex
