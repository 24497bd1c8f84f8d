/*
 * Turns a script constructor call into a native window and carries traffic both ways between the
 * two. Creation runs in a fixed order: read the options, find the parent, make the object with its
 * host window, bind it to the script receiver, then apply options, menu and icon, so that a
 * refused argument stops things before a window exists. Setters check their script arguments and
 * pass plain values to the host window; notifications come back through the observer methods as
 * events on the wrapper, where a listener's veto can set the caller's prevent flag. Links between
 * windows pair weak native pointers with script handles, and closing undoes them step by step
 * before a later task destroys the object.
 */
#include "src/api/window_object.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/v8/converter.h"
#include "src/api/menu_object.h"
#include "src/api/page_view_object.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_runtime_buffer.h"
#include "src/bindings/value_converter.h"
#include "src/startup/color_text.h"

namespace brindlex {

namespace {

// The open windows by id (ids 1, 2, ...; never reused). A window leaves when it closes.
TrackedScriptObjectMap<WindowObject>& WindowIdMap() {
  // Allocated once and not deleted, so no static destructor takes the map away at process exit
  // while window objects may still remove themselves from it.
  static auto* const map = new TrackedScriptObjectMap<WindowObject>;
  return *map;
}

// The options argument: an object converted to a native dictionary; anything else (or nothing)
// is an empty dictionary. The object stays available for the keys that hold script objects.
bool ReadOptions(v8_helpers::Arguments* args,
                 v8::Local<v8::Object>* object,
                 WindowOptions* options) {
  v8::Isolate* isolate = args->isolate();
  // This only looks at the arguments; GetNext() below takes one. A first argument that is no
  // object therefore stays untaken, and the call succeeds with empty options.
  std::vector<v8::Local<v8::Value>> remaining = args->GetRemaining();
  if (remaining.empty() || !remaining.front()->IsObject())
    return true;
  v8::Local<v8::Value> value;
  args->GetNext(&value);
  *object = value.As<v8::Object>();
  base::Value::Dict dict;
  // Tells a conversion that threw from one that merely failed. A thrown exception goes back to the
  // script and ends the construction; a failure without one carries on with what the dictionary
  // holds.
  v8::TryCatch try_catch(isolate);
  if (!ScriptToNativeDictionary(isolate, value, &dict)) {
    if (try_catch.HasCaught()) {
      try_catch.ReThrow();
      return false;
    }
    // A dictionary of values that have no native form (functions, wrapped objects) keeps the
    // keys that have one: read them one by one.
  }
  *options = WindowOptions(std::move(dict));
  return true;
}

// A property of the options object, or an empty handle. Throws through the getter when it does.
v8::Local<v8::Value> OptionValue(v8::Isolate* isolate,
                                 v8::Local<v8::Object> options,
                                 std::string_view key) {
  // Without an options object every key reads as absent, so callers need no check of their own.
  if (options.IsEmpty())
    return {};
  v8::Local<v8::Value> value;
  // An explicit undefined counts as absent: { icon: undefined } behaves like an object without the
  // key, while null is returned as a value.
  if (!options->Get(isolate->GetCurrentContext(), v8_helpers::StringToV8(isolate, key))
           .ToLocal(&value) ||
      value->IsUndefined()) {
    return {};
  }
  return value;
}

// The parent option's window: null for a value that is no window. A window whose native side is
// gone cannot be a parent: that is refused with a TypeError.
bool ParentOption(v8::Isolate* isolate, v8::Local<v8::Value> value, WindowObject** parent) {
  *parent = nullptr;
  // Covers an absent key and null alike: the window simply has no parent, which is no error.
  if (value.IsEmpty() || !value->IsObject())
    return true;
  *parent = WrappedNativeObjectFromWrapper<WindowObject>(isolate, value);
  if (*parent)
    return true;
  // Unwrapping gives null both for a destroyed window and for an unrelated object, so a second
  // test tells them apart. The destroyed window throws; an object such as {} is ignored and the
  // window is made without a parent.
  if (v8_helpers::Converter<WindowObject*>::IsEmptyInstance(isolate, value)) {
    ScriptErrorThrower(isolate).ThrowTypeError(kParentDestroyedError);
    return false;
  }
  return true;
}

// Offscreen pages never get a frame.
void ForceFramelessForOffscreenPages(WindowOptions* options) {
  // Reads the native dictionary, not the script object. With { frame: true, webPreferences: {
  // offscreen: true } } the frame option is overwritten with false.
  const base::Value* preferences = options->GetRaw(kWindowWebPreferencesOption);
  if (!preferences || !preferences->is_dict())
    return;
  if (preferences->GetDict().FindBool(kWindowOffscreenPreference).value_or(false))
    options->Set(kOptionFrame, base::Value(false));
}

void PostToUiThread(base::OnceClosure task) {
  // The task goes to the calling thread's own runner, so this reaches the UI thread because the
  // callers already run there.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(FROM_HERE, std::move(task));
}

// The optional animate flag of the bounds setters: only a boolean next argument is taken.
bool OptionalAnimateFlag(v8_helpers::Arguments* args) {
  std::vector<v8::Local<v8::Value>> remaining = args->GetRemaining();
  // Any other type is left untaken and means no animation: a third argument of true to SetSize()
  // animates, while 1 does not.
  if (remaining.empty() || !remaining.front()->IsBoolean())
    return false;
  bool animate = false;
  args->GetNext(&animate);
  return animate;
}

// A message parameter's 64 bits in a buffer of 8 bytes; null when no buffer can be made.
v8::Local<v8::Value> ParameterBuffer(v8::Isolate* isolate, uint64_t parameter) {
  uint8_t bytes[sizeof(parameter)];
  // Copies the value in the machine's byte order: on a little-endian machine 0x0102 becomes 02 01
  // followed by six zero bytes.
  std::memcpy(bytes, &parameter, sizeof(parameter));
  // Swallows an exception from making the buffer, so that the caller gets null and no exception is
  // left pending.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Object> buffer;
  if (!ScriptRuntimeMakeBufferCopy(isolate, bytes).ToLocal(&buffer))
    return v8::Null(isolate);
  return buffer;
}

}  // namespace

// static
WindowObject* WindowObject::New(v8_helpers::Arguments* args) {
  // The lambda captures nothing, which lets it convert to the plain function pointer that Maker
  // is. A plain window has no use for the options object itself.
  return NewWith(args, [](v8::Isolate* isolate, const WindowOptions& options, WindowObject* parent,
                          v8::Local<v8::Object> options_object) {
    return new WindowObject(isolate, options, parent);
  });
}

// static
WindowObject* WindowObject::NewWith(v8_helpers::Arguments* args, Maker make) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Object> options_object;
  WindowOptions options;
  // Both checks come before anything is made, so returning null here leaves nothing to clean up.
  if (!ReadOptions(args, &options_object, &options))
    return nullptr;
  WindowObject* parent = nullptr;
  if (!ParentOption(isolate, OptionValue(isolate, options_object, kWindowParentOption), &parent))
    return nullptr;
  // Has to precede `make`, because the host window is created from these options inside the
  // constructor.
  ForceFramelessForOffscreenPages(&options);
  WindowObject* window = make(isolate, options, parent, options_object);
  if (!window)
    return nullptr;
  ArgumentToCallback(window, args);
  // The constructor has already made a native window by now; deleting the object closes it too.
  if (window->GetWrapper().IsEmpty()) {
    // No receiver to bind to: nobody could reach the window.
    delete window;
    return nullptr;
  }
  // Done after binding, since events emitted while there is no wrapper are dropped.
  HostWindowInitFromOptions(window->host_window(), options);
  // A new window starts with the application menu when there is one, through the same path as a
  // menu set by script.
  if (v8::Local<v8::Value> menu = GetApplicationMenuWrapper(isolate); !menu.IsEmpty())
    window->SetMenu(isolate, menu);
  // Taken from the script object, because an icon may be an image object rather than a path.
  if (v8::Local<v8::Value> icon = OptionValue(isolate, options_object, kWindowIconOption);
      !icon.IsEmpty()) {
    window->SetIconFromValue(isolate, icon);
  }
  return window;
}

// static
WindowObject* WindowObject::FromId(int32_t id) {
  WindowObject* window = WindowIdMap().Find(id);
  // An entry in the map is not enough: without an isolate or a wrapper there is no script object
  // to hand out.
  if (!window || !window->isolate() || window->GetWrapper().IsEmpty())
    return nullptr;
  return window;
}

// static
std::vector<v8::Local<v8::Value>> WindowObject::ListAllWrappers() {
  std::vector<v8::Local<v8::Value>> wrappers;
  for (WindowObject* window : WindowIdMap().GetAll()) {
    v8::Local<v8::Object> wrapper = window->GetWrapper();
    // Windows without a wrapper are left out, so the list can be shorter than the map.
    if (!wrapper.IsEmpty())
      wrappers.push_back(wrapper);
  }
  return wrappers;
}

WindowObject::WindowObject(v8::Isolate* isolate,
                           const WindowOptions& options,
                           WindowObject* parent) {
  WindowIdMap().Add(this);
  // This link is weak and does not keep the parent alive; BindToWrapper() adds the script handle
  // that does.
  if (parent)
    parent_ = parent->weak_factory_.GetWeakPtr();
  host_window_ = CreateHostWindow(options, parent ? parent->host_window() : nullptr);
  // Observing starts once creation is complete, so this object gets no notifications while
  // CreateHostWindow() runs.
  host_window_->AddObserver(this);
}

WindowObject::~WindowObject() {
  // Closing comes before the observer is removed, so this object can still be told of the close.
  // During destruction such calls reach WindowObject's own methods, not those of a derived class,
  // whose part is already gone.
  if (host_window_ && !host_window_->IsClosed())
    host_window_->CloseWindowNow();
  if (host_window_) {
    host_window_->RemoveObserver(this);
    // The native window may still be on the stack of the notification that got here.
    base::SequencedTaskRunner::GetCurrentDefault()->DeleteSoon(FROM_HERE, std::move(host_window_));
  }
  self_.Reset();
  // From here on the parent links of child windows and any queued focus or blur events find a null
  // pointer.
  weak_factory_.InvalidateWeakPtrs();
  children_.clear();
  parent_wrapper_.Reset();
  parent_.reset();
  menu_.Reset();
  page_views_.clear();
  content_view_.Reset();
  message_hooks_.clear();
  // After a normal close the id has already left the map in OnClosed(); this covers an object that
  // is destroyed without that notification.
  WindowIdMap().Remove(id());
}

void WindowObject::BindToWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
  AttachIdTo(host_window_.get());
  WrappedNativeObject::BindToWrapper(isolate, wrapper);
  // With no wrapper the object joins no parent and holds no handle to itself, which leaves
  // NewWith() free to delete it.
  if (wrapper.IsEmpty())
    return;
  // The strong handle keeps the parent's script object alive for as long as this window names it
  // as parent.
  if (WindowObject* parent = parent_.get())
    parent_wrapper_.Reset(isolate, parent->GetWrapper());
  AddToParentChildren();
  // The destructor resets this handle, so the wrapper is still there for listeners of the closed
  // event.
  self_.Reset(isolate, wrapper);
}

void WindowObject::EmitWindowEventLater(std::string_view name) {
  // The task stores the view, not the characters, so `name` must refer to text that outlives the
  // task, as the event name constants do.
  PostToUiThread(base::BindOnce(&WindowObject::EmitQueuedEvent, weak_factory_.GetWeakPtr(), name));
}

void WindowObject::EmitQueuedEvent(std::string_view name) {
  // The veto is dropped on purpose of order: when the task runs, the notification has long
  // returned and nothing is left to prevent.
  EmitWindowEvent(name);
}

v8::Local<v8::Value> WindowObject::GetParentWrapper(v8::Isolate* isolate) const {
  // The handle outlasts the parent's close, whereas parent_ turns null as soon as the parent's
  // OnClosed() invalidates its weak pointers.
  if (parent_wrapper_.IsEmpty())
    return v8::Null(isolate);
  return parent_wrapper_.Get(isolate);
}

std::vector<v8::Local<v8::Value>> WindowObject::GetChildWrappers() const {
  std::vector<v8::Local<v8::Value>> wrappers;
  wrappers.reserve(children_.size());
  for (const auto& [id, child] : children_) {
    // A closing child invalidates its weak pointers before it leaves this map, so while its closed
    // event runs its entry is still here but null.
    if (!child)
      continue;
    if (v8::Local<v8::Object> wrapper = child->GetWrapper(); !wrapper.IsEmpty())
      wrappers.push_back(wrapper);
  }
  return wrappers;
}

void WindowObject::AddToParentChildren() {
  // The parent holds the child weakly; the id as key gives GetChildWrappers() its order.
  if (WindowObject* parent = parent_.get())
    parent->children_[id()] = weak_factory_.GetWeakPtr();
}

void WindowObject::RemoveFromParentChildren() {
  // Finds the map through parent_, so it must run while parent_ still names the old parent. When
  // that parent is gone there is nothing to erase.
  if (WindowObject* parent = parent_.get())
    parent->children_.erase(id());
}

// Operations ------------------------------------------------------------------------------------

void WindowObject::CloseNow() {
  if (host_window_ && !host_window_->IsClosed())
    host_window_->CloseWindowNow();
}

void WindowObject::Focus() {
  host_window_->FocusWindow(true);
}

void WindowObject::Blur() {
  host_window_->FocusWindow(false);
}

void WindowObject::SetBackgroundColor(const std::string& color) {
  host_window_->SetWindowBackgroundColor(ParseHexColor(color));
}

void WindowObject::SetVibrancy(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  std::string text;
  v8_helpers::ConvertFromV8(isolate, value, &text);
  host_window_->SetTextPropertyB(text);
}

std::vector<v8::Local<v8::Value>> WindowObject::GetPageViews() {
  std::vector<v8::Local<v8::Value>> views;
  // The order runs from bottom to top, as adding and raising both put a view at the back.
  for (const v8::Global<v8::Object>& view : page_views_)
    views.push_back(view.Get(isolate()));
  return views;
}

void WindowObject::SetPageView(v8_helpers::Arguments* args) {
  // Runs before the argument is examined, so a call without one empties the window. A view that
  // was already attached is taken out as well and then added afresh.
  DetachAllPageViews();
  v8::Local<v8::Value> value = args->PeekNext();
  if (value.IsEmpty())
    return;
  // Anything but a page view only detaches.
  if (PageViewObject* view = WrappedNativeObjectFromWrapper<PageViewObject>(args->isolate(), value))
    AddPageView(view);
}

std::vector<v8::Global<v8::Object>>::iterator WindowObject::FindPageView(PageViewObject* view) {
  v8::HandleScope handle_scope(isolate());
  v8::Local<v8::Object> wrapper = view->GetWrapper();
  // Compares script object identity. The iterator is good only until page_views_ next changes.
  return std::find_if(page_views_.begin(), page_views_.end(),
                      [&](const v8::Global<v8::Object>& handle) { return handle == wrapper; });
}

void WindowObject::TakeOutPageView(PageViewObject* view) {
  // Leaves page_views_ alone: RemovePageView() erases the entry afterwards, and
  // DetachAllPageViews() has emptied the list beforehand.
  host_window_->RemovePageView(view->toolkit_page_view());
  view->SetOwner(nullptr);
}

void WindowObject::AddPageView(PageViewObject* view) {
  // A view that is already here keeps its place in the stacking order; adding it again does not
  // raise it.
  if (FindPageView(view) != page_views_.end())
    return;
  // The qualified name bypasses virtual dispatch: even when the old owner is of a derived class,
  // this class's removal runs.
  if (WindowObject* owner = view->owner())
    owner->WindowObject::RemovePageView(view);
  // Remembered before attaching so that they can be put back afterwards.
  const gfx::Rect bounds = view->GetBounds();
  // The host window also makes the view's page answer its hit test.
  host_window_->AddPageView(view->toolkit_page_view());
  view->SetOwner(this);
  v8::HandleScope handle_scope(isolate());
  // The strong handle keeps the view's script object alive while it is attached.
  page_views_.emplace_back(isolate(), view->GetWrapper());
  // Bounds with a zero side, such as 300 by 0, are not put back; the view keeps what attaching
  // gave it.
  if (bounds.width() != 0 && bounds.height() != 0)
    view->SetBounds(bounds);
}

void WindowObject::RemovePageView(PageViewObject* view) {
  auto entry = FindPageView(view);
  if (entry == page_views_.end())
    return;
  // Taking the view out does not touch the list, so `entry` is still valid for the erase below.
  TakeOutPageView(view);
  page_views_.erase(entry);
}

void WindowObject::RaisePageView(PageViewObject* view, v8_helpers::Arguments* args) {
  auto entry = FindPageView(view);
  // Being listed here is not sufficient: a view that names another window as its owner is refused
  // too.
  if (entry == page_views_.end() || (view->owner() && view->owner() != this)) {
    ScriptErrorThrower(args->isolate()).ThrowError(kPageViewNotAttachedError);
    return;
  }
  // The handle is moved out first because erasing destroys its slot. Raising A in the list A, B, C
  // leaves B, C, A.
  v8::Global<v8::Object> handle = std::move(*entry);
  page_views_.erase(entry);
  page_views_.push_back(std::move(handle));
  host_window_->RaisePageView(view->toolkit_page_view());
}

v8::Local<v8::Value> WindowObject::GetPageView(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  if (page_views_.empty())
    return v8::Null(isolate);
  if (page_views_.size() == 1)
    return page_views_.front().Get(isolate);
  // With two or more views there is no single answer. The script sees the exception, not the null
  // returned after it.
  ScriptErrorThrower(isolate).ThrowError(kSeveralPageViewsError);
  return v8::Null(isolate);
}

void WindowObject::DetachAllPageViews() {
  // Without an isolate no handle can be opened, so the views are not told and the handles are just
  // dropped.
  if (!isolate()) {
    page_views_.clear();
    return;
  }
  v8::HandleScope handle_scope(isolate());
  // The list is moved aside so that anything reached from the loop sees an empty page_views_ and
  // cannot disturb the iteration.
  std::vector<v8::Global<v8::Object>> views = std::move(page_views_);
  // A moved-from vector has no guaranteed content; clearing it makes it empty for certain.
  page_views_.clear();
  for (const v8::Global<v8::Object>& handle : views) {
    // A view whose native side is already gone unwraps to null and is skipped.
    if (PageViewObject* view =
            WrappedNativeObjectFromWrapper<PageViewObject>(isolate(), handle.Get(isolate()))) {
      TakeOutPageView(view);
    }
  }
}

void WindowObject::SetSize(int32_t width, int32_t height, v8_helpers::Arguments* args) {
  gfx::Size size(std::max(width, 0), std::max(height, 0));
  const gfx::Size minimum = host_window_->GetMinWindowSize();
  // Raises each side separately: a request of -5 by 400 with a minimum of 200 by 150 becomes 0 by
  // 400 and then 200 by 400. No maximum is applied here.
  size.SetToMax(minimum);
  host_window_->SetWindowSize(size, OptionalAnimateFlag(args));
}

void WindowObject::SetParentWindow(v8::Local<v8::Value> value, v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  ScriptErrorThrower thrower(isolate);
  // Every refusal in this method comes before the first change, so a call that throws leaves the
  // old parent in place.
  if (host_window_->is_modal()) {
    thrower.ThrowError(kParentOfModalWindowError);
    return;
  }
  if (value->IsNullOrUndefined()) {
    // Comes first because it looks up the old parent through parent_, which is reset two steps
    // later.
    RemoveFromParentChildren();
    parent_wrapper_.Reset();
    parent_.reset();
    host_window_->ChangeParentWindow(nullptr);
    return;
  }
  WindowObject* parent = WrappedNativeObjectFromWrapper<WindowObject>(isolate, value);
  if (!parent) {
    // As in ParentOption(), a destroyed window is told from other values, but here a value that is
    // no window throws as well.
    if (v8_helpers::Converter<WindowObject*>::IsEmptyInstance(isolate, value))
      thrower.ThrowTypeError(kParentDestroyedError);
    else
      thrower.ThrowError(kParentNotAWindowError);
    return;
  }
  if (parent == this) {
    thrower.ThrowTypeError(kParentIsItselfError);
    return;
  }
  // The order is fixed: leave the old parent's children while parent_ still names it, switch the
  // links and the native parent, then join the new parent's children.
  RemoveFromParentChildren();
  parent_wrapper_.Reset(isolate, value.As<v8::Object>());
  parent_ = parent->weak_factory_.GetWeakPtr();
  host_window_->ChangeParentWindow(parent->host_window());
  AddToParentChildren();
}

void WindowObject::SetMenu(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // Null is the one value that removes the menu; undefined ends in the TypeError below.
  if (value->IsNull()) {
    RemoveMenu();
    return;
  }
  MenuObject* menu = WrappedNativeObjectFromWrapper<MenuObject>(isolate, value);
  if (!menu) {
    ScriptErrorThrower(isolate).ThrowTypeError(kMenuNotAMenuError);
    return;
  }
  // The window holds the menu's wrapper, so the menu lives as long as it is the window's.
  menu_.Reset(isolate, value);
  host_window_->SetWindowMenu(menu->model());
}

void WindowObject::RemoveMenu() {
  menu_.Reset();
  host_window_->SetWindowMenu(nullptr);
}

void WindowObject::SetAlwaysOnTop(bool on, v8_helpers::Arguments* args) {
  std::string level(kDefaultAlwaysOnTopLevel);
  int32_t relative_level = 0;
  std::vector<v8::Local<v8::Value>> remaining = args->GetRemaining();
  // Both arguments are optional and told apart by type: (true, 2) keeps the default level with a
  // relative level of 2, while (true, 'floating', 2) gives both.
  if (!remaining.empty() && remaining.front()->IsString()) {
    args->GetNext(&level);
    // Taking an argument does not shrink this copy of the list, so its front is erased to keep the
    // two in step.
    remaining.erase(remaining.begin());
  }
  if (!remaining.empty() && remaining.front()->IsInt32())
    args->GetNext(&relative_level);
  // The level is passed on even when turning the state off; the 0 is what says off.
  host_window_->SetAlwaysOnTopLevel(on ? 1 : 0, level, relative_level);
}

void WindowObject::SetProgressBar(double progress, v8_helpers::Arguments* args) {
  std::string mode_text;
  std::vector<v8::Local<v8::Value>> remaining = args->GetRemaining();
  ScriptDictionary options(args->isolate());
  // A value that is no dictionary is left untaken and the mode text stays empty, which selects the
  // normal bar.
  if (!remaining.empty() && DictionaryFromValue(args->isolate(), remaining.front(), &options)) {
    v8::Local<v8::Value> consumed;
    args->GetNext(&consumed);
    options.Get(kProgressModeKey, &mode_text);
  }
  ProgressMode mode = ProgressMode::kNormal;
  if (mode_text == kProgressModeNone)
    mode = ProgressMode::kNone;
  else if (mode_text == kProgressModeIndeterminate)
    mode = ProgressMode::kIndeterminate;
  else if (mode_text == kProgressModeError)
    mode = ProgressMode::kError;
  else if (mode_text == kProgressModePaused)
    mode = ProgressMode::kPaused;
  // The progress number is handed over as it came, with no range applied here.
  host_window_->SetTaskbarProgress(progress, mode);
}

bool WindowObject::HookWindowMessage(uint32_t message, WindowMessageCallback callback) {
  // There is one hook for each message: hooking the same number again replaces the earlier
  // callback.
  message_hooks_[message] = std::move(callback);
  return true;
}

bool WindowObject::IsWindowMessageHooked(uint32_t message) const {
  return message_hooks_.contains(message);
}

void WindowObject::UnhookWindowMessage(uint32_t message) {
  message_hooks_.erase(message);
}

void WindowObject::UnhookAllWindowMessages() {
  message_hooks_.clear();
}

v8::Local<v8::Value> WindowObject::GetNativeWindowHandle(v8::Isolate* isolate) const {
  // The handle is widened to 64 bits, so the buffer has 8 bytes whatever the size of a pointer.
  return ParameterBuffer(isolate,
                         reinterpret_cast<uintptr_t>(host_window_->GetWindowHandleBytes()));
}

v8::Local<v8::Value> WindowObject::GetContentView(v8::Isolate* isolate) const {
  if (content_view_.IsEmpty())
    return v8::Null(isolate);
  return content_view_.Get(isolate);
}

void WindowObject::SetContentView(v8::Isolate* isolate,
                                  v8::Local<v8::Value> wrapper,
                                  views::View* view) {
  DetachAllPageViews();
  // Holds the script view for as long as it is the content, and lets go of the one before.
  content_view_.Reset(isolate, wrapper);
  host_window_->PlaceContentView(view);
}

// HostWindowObserver ----------------------------------------------------------------------------

void WindowObject::OnCloseQuery(bool* prevent) {
  // The flag is only ever raised, so a veto already set by another observer is not undone.
  if (EmitWindowEvent(kWindowCloseEvent))
    *prevent = true;
}

void WindowObject::OnClosed() {
  // Events still queued for a later task are dropped.
  weak_factory_.InvalidateWeakPtrs();
  // Leaves the map before the closed event, so a listener that lists all windows no longer finds
  // this one.
  WindowIdMap().Remove(id());
  host_window_->RemoveObserver(this);
  // Every later member call sees a destroyed object; the wrapper stays for the closed event.
  ReleaseWrapper();
  EmitWindowEvent(kWindowClosedEvent);
  // This still works after the invalidation above, which affected pointers to this window and not
  // its pointer to the parent.
  RemoveFromParentChildren();
  DetachAllPageViews();
  // The host window's notification is still on the stack, so deleting the object here would
  // destroy it under its caller.
  PostToUiThread(GetDestroyClosure());
}

void WindowObject::OnSystemShutdown() {
  EmitWindowEvent(kWindowSessionEndEvent);
}

void WindowObject::OnFocusLost() {
  // Blur and focus are the two events sent from a later task, so listeners run after the native
  // focus change has returned, and not at all if the window closes first.
  EmitWindowEventLater(kWindowBlurEvent);
}

void WindowObject::OnFocusGained() {
  EmitWindowEventLater(kWindowFocusEvent);
}

void WindowObject::OnShown() {
  EmitWindowEvent(kWindowShowEvent);
}

void WindowObject::OnHidden() {
  EmitWindowEvent(kWindowHideEvent);
}

void WindowObject::OnMaximized() {
  EmitWindowEvent(kWindowMaximizeEvent);
}

void WindowObject::OnUnmaximized() {
  EmitWindowEvent(kWindowUnmaximizeEvent);
}

void WindowObject::OnMinimized() {
  EmitWindowEvent(kWindowMinimizeEvent);
}

void WindowObject::OnRestored() {
  EmitWindowEvent(kWindowRestoreEvent);
}

void WindowObject::OnResizing(const gfx::Rect& bounds, ResizeEdge edge, bool* prevent) {
  base::Value::Dict details;
  details.Set(kWindowResizeEdgeKey, ResizeEdgeToText(edge));
  // The listener gets the proposed bounds and an object naming the dragged edge; preventing the
  // event reports the veto to the host window.
  if (EmitWindowEventWith(kWindowWillResizeEvent, &EmitEventWithObjectRectAndDictionary, bounds,
                          details)) {
    *prevent = true;
  }
}

void WindowObject::OnResized() {
  EmitWindowEvent(kWindowResizeEvent);
}

void WindowObject::OnResizeFinished() {
  EmitWindowEvent(kWindowResizedEvent);
}

void WindowObject::OnMoving(const gfx::Rect& bounds, bool* prevent) {
  if (EmitWindowEventWith(kWindowWillMoveEvent, &EmitEventWithObjectAndRect, bounds)) {
    *prevent = true;
  }
}

void WindowObject::OnMoved() {
  EmitWindowEvent(kWindowMoveEvent);
}

void WindowObject::OnMoveFinished() {
  EmitWindowEvent(kWindowMovedEvent);
}

void WindowObject::OnWindowSignalA() {
  EmitWindowEvent(kWindowSheetBeginEvent);
}

void WindowObject::OnWindowSignalB() {
  EmitWindowEvent(kWindowSheetEndEvent);
}

void WindowObject::OnWindowTextSignal(const std::string& text) {
  EmitWindowEventWith(kWindowSwipeEvent, &EmitEventWithObjectAndString, text);
}

void WindowObject::OnWindowNumberSignal(double number) {
  EmitWindowEventWith(kWindowRotateGestureEvent, &EmitEventWithObjectAndNumber, number);
}

void WindowObject::OnFullscreenEntered() {
  EmitWindowEvent(kWindowEnterFullScreenEvent);
}

void WindowObject::OnFullscreenLeft() {
  EmitWindowEvent(kWindowLeaveFullScreenEvent);
}

void WindowObject::OnPageFullscreenEntered() {
  EmitWindowEvent(kWindowEnterPageFullScreenEvent);
}

void WindowObject::OnPageFullscreenLeft() {
  EmitWindowEvent(kWindowLeavePageFullScreenEvent);
}

void WindowObject::OnAlwaysOnTopChanged() {
  EmitWindowEventWith(kWindowAlwaysOnTopChangedEvent, &EmitEventWithObjectAndBool,
                      host_window_->GetAlwaysOnTopLevel() != 0);
}

void WindowObject::OnWindowTextDictionarySignal(const std::string& text,
                                                const base::Value::Dict& dict) {
  // The event takes a value of its own, so the caller's dictionary is cloned and left unchanged.
  EmitWindowEventWith(kWindowTextAndValuesEvent, &EmitEventWithObjectStringAndValue, text,
                      base::Value(dict.Clone()));
}

void WindowObject::OnWindowSignalC() {
  EmitWindowEvent(kWindowNewTabEvent);
}

void WindowObject::OnSystemMenuRequested(int32_t x, int32_t y, bool* prevent) {
  if (EmitWindowEventWith(kWindowSystemContextMenuEvent, &EmitEventWithObjectAndPoint,
                          gfx::Point(x, y))) {
    *prevent = true;
  }
}

void WindowObject::OnRawWindowMessage(uint32_t message, uintptr_t first, intptr_t second) {
  auto hook = message_hooks_.find(message);
  // The lookup comes first, so messages without a hook return before any script state is entered.
  if (hook == message_hooks_.end() || !isolate())
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  // The message arrives from native code, so the context to run in is taken from the wrapper.
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  // The hook only observes: the window handles the message as it would without it.
  WindowMessageCallback callback = hook->second;
  // Runs a copy, because the script may unhook this message from inside the callback and so erase
  // the stored one. The second parameter is signed and is sign-extended: -1 arrives as eight bytes
  // of 0xFF.
  callback.Run(ParameterBuffer(isolate(), first),
               ParameterBuffer(isolate(), static_cast<uint64_t>(second)));
}

void WindowObject::OnAppCommand(const std::string& command_name) {
  EmitWindowEventWith(kWindowAppCommandEvent, &EmitEventWithObjectAndString, command_name);
}

}  // namespace brindlex
