// WindowObject: the script's top-level window. It owns one HostWindow (made by CreateHostWindow
// from the options the script passed), gives the window an id by which WindowObject::FromId()
// finds it while it is open, keeps the parent and child links between windows, and turns every
// host-window notification into a named event on its wrapper (window_names.h).
//
//   const win = new BaseWindow({ width: 300, height: 200 });
//   win.on('close', (event) => event.preventDefault());   // vetoes the close
//   win.on('closed', () => { ... });                       // once, after the native window closed
//
// The close road: a close request asks the host window's observers in two rounds; this object
// answers the first round with the close event, whose veto keeps the window open (the open-window
// registry hears that the close was cancelled). When the native window has closed (OnClosed) the
// object leaves the id map and its parent's children, stops observing, empties its wrapper (every
// later member call throws the destroyed-object error), emits the closed event, detaches its page
// views and destroys itself on a later task; its destructor hands the native window to the UI
// thread for deletion on a further task.
//
// A page window (page_window_object.h) derives from this one and overrides the virtual
// operations below.
//
// Ownership: while its window is open, the object keeps its own wrapper alive (the script may
// drop every reference); afterwards its destroy task, destroy(), or the environment's exit
// clean-up deletes it. It owns its HostWindow.
// Threading: UI thread of the main process, where the script runs. Events queued for a later task
// are dropped once the window closed.
#ifndef SRC_API_WINDOW_OBJECT_H_
#define SRC_API_WINDOW_OBJECT_H_

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/weak_ptr.h"
#include "engine/v8/arguments.h"
#include "engine/v8/wrapper_info.h"
#include "src/api/window_names.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/tracked_script_object.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/ui/host_window.h"
#include "src/ui/host_window_observer.h"
#include "src/ui/window_options.h"

namespace brindlex {

class PageViewObject;
class ScriptDictionary;

// A native callback of a hooked window message: runs the script function with the message's two
// parameters.
using WindowMessageCallback =
    base::RepeatingCallback<void(v8::Local<v8::Value>, v8::Local<v8::Value>)>;

class WindowObject : public TrackedScriptObject,
                     public WrappedNativeObject,
                     public HostWindowObserver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kWindowTypeName};

  // The script constructor's work: a window from the options (an empty dictionary for anything
  // but an object), bound to the call's receiver, its options applied. Throws and answers null
  // when the options cannot be read or name a parent that cannot be one.
  static WindowObject* New(v8_helpers::Arguments* args);

  // Makes the window object of a class that derives from this one, before it is bound: gets the
  // options as read, the parent, and the options object (empty when none was given). Null, with an
  // exception pending, when it cannot.
  using Maker = WindowObject* (*)(v8::Isolate* isolate,
                                  const WindowOptions& options,
                                  WindowObject* parent,
                                  v8::Local<v8::Object> options_object);
  // New() with `make` for the object itself.
  static WindowObject* NewWith(v8_helpers::Arguments* args, Maker make);

  // The open window of `id`, or null (unknown, closed, or its wrapper collected).
  static WindowObject* FromId(int32_t id);
  // Every open window's wrapper, by increasing id.
  static std::vector<v8::Local<v8::Value>> ListAllWrappers();

  WindowObject(v8::Isolate* isolate, const WindowOptions& options, WindowObject* parent);
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;
  // Closes the native window now when it is still open, then hands it to the UI thread.
  ~WindowObject() override;

  HostWindow* host_window() const { return host_window_.get(); }
  WindowObject* parent() const { return parent_.get(); }
  base::WeakPtr<WindowObject> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // Emits `name` on the wrapper with a fresh event object first, then `arguments` as `emit` (one
  // of event_emission.h's operations) converts them; answers whether a listener prevented the
  // default. Nothing is emitted (false) once the wrapper is gone.
  template <typename... Arguments>
  bool EmitWindowEventWith(std::string_view name,
                           v8::Local<v8::Value> (*emit)(v8::Isolate*,
                                                        v8::Local<v8::Object>,
                                                        std::string_view,
                                                        v8::Local<v8::Object>,
                                                        Arguments...),
                           std::type_identity_t<Arguments>... arguments) {
    if (!isolate())
      return false;
    v8::HandleScope handle_scope(isolate());
    v8::Local<v8::Object> wrapper = GetWrapper();
    v8::Local<v8::Context> context;
    if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
      return false;
    v8::Context::Scope context_scope(context);
    return EmitPreventableEvent(isolate(), wrapper, name, emit,
                                std::forward<Arguments>(arguments)...);
  }
  bool EmitWindowEvent(std::string_view name) {
    return EmitWindowEventWith(name, &EmitEventWithObject);
  }
  // The same on a later task, unless the window closed or the object went meanwhile.
  void EmitWindowEventLater(std::string_view name);

  // The parent's wrapper, or null.
  v8::Local<v8::Value> GetParentWrapper(v8::Isolate* isolate) const;
  // The wrappers of the windows whose parent this is, by increasing id.
  std::vector<v8::Local<v8::Value>> GetChildWrappers() const;

  // The icon option and the icon setter: an image object, or a path to an image file. A value
  // that is neither changes nothing. (window_object_win.cc)
  void SetIconFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value);

  // The operations that carry logic of their own (the prototype's other members forward to the
  // host window). The virtual ones are those a page window overrides.
  virtual void CloseNow();
  virtual void Focus();
  virtual void Blur();
  virtual void SetBackgroundColor(const std::string& color);
  virtual void SetVibrancy(v8::Isolate* isolate, v8::Local<v8::Value> value);
  virtual std::vector<v8::Local<v8::Value>> GetPageViews();
  // (page view, optional): detaches the attached ones, then attaches the one given.
  virtual void SetPageView(v8_helpers::Arguments* args);
  v8::Local<v8::Value> GetPageView(v8_helpers::Arguments* args);
  // A page view belongs to one window at a time: adding it here takes it from another; it keeps
  // the bounds it had. The last one added or raised is the topmost.
  virtual void AddPageView(PageViewObject* view);
  // Nothing for a view that is not attached here.
  virtual void RemovePageView(PageViewObject* view);
  // Throws kPageViewNotAttachedError for a view that is not attached here.
  virtual void RaisePageView(PageViewObject* view, v8_helpers::Arguments* args);
  void DetachAllPageViews();
  void SetSize(int32_t width, int32_t height, v8_helpers::Arguments* args);
  void SetParentWindow(v8::Local<v8::Value> value, v8_helpers::Arguments* args);
  void SetMenu(v8::Isolate* isolate, v8::Local<v8::Value> value);
  void RemoveMenu();
  void SetAlwaysOnTop(bool on, v8_helpers::Arguments* args);
  void SetProgressBar(double progress, v8_helpers::Arguments* args);
  bool HookWindowMessage(uint32_t message, WindowMessageCallback callback);
  bool IsWindowMessageHooked(uint32_t message) const;
  void UnhookWindowMessage(uint32_t message);
  void UnhookAllWindowMessages();
  v8::Local<v8::Value> GetContentView(v8::Isolate* isolate) const;
  // `view` (the toolkit view of the script view `wrapper`) fills the window's content area; the
  // page views attached to the window are detached first.
  void SetContentView(v8::Isolate* isolate, v8::Local<v8::Value> wrapper, views::View* view);

  // The taskbar thumbnail's toolbar, clip and tooltip (window_object_win.cc).
  bool SetThumbarButtons(v8_helpers::Arguments* args);
  bool SetThumbnailClip(const gfx::Rect& clip);
  bool SetThumbnailToolTip(const std::string& tooltip);
  // The window's application details for the shell: each member is read when it has its type.
  void SetAppDetails(v8::Isolate* isolate, v8::Local<v8::Object> details_object);

  // The system window handle's bytes in a buffer; null when no buffer can be made.
  v8::Local<v8::Value> GetNativeWindowHandle(v8::Isolate* isolate) const;

  // WrapperBindable: registers the id, joins the parent's children and keeps the wrapper alive.
  void BindToWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) override;

  // HostWindowObserver:
  void OnCloseQuery(bool* prevent) override;
  void OnClosed() override;
  void OnSystemShutdown() override;
  void OnFocusLost() override;
  void OnFocusGained() override;
  void OnShown() override;
  void OnHidden() override;
  void OnMaximized() override;
  void OnUnmaximized() override;
  void OnMinimized() override;
  void OnRestored() override;
  void OnResizing(const gfx::Rect& bounds, ResizeEdge edge, bool* prevent) override;
  void OnResized() override;
  void OnResizeFinished() override;
  void OnMoving(const gfx::Rect& bounds, bool* prevent) override;
  void OnMoved() override;
  void OnMoveFinished() override;
  void OnWindowSignalA() override;
  void OnWindowSignalB() override;
  void OnWindowTextSignal(const std::string& text) override;
  void OnWindowNumberSignal(double number) override;
  void OnFullscreenEntered() override;
  void OnFullscreenLeft() override;
  void OnPageFullscreenEntered() override;
  void OnPageFullscreenLeft() override;
  void OnAlwaysOnTopChanged() override;
  void OnWindowTextDictionarySignal(const std::string& text,
                                    const base::Value::Dict& dict) override;
  void OnWindowSignalC() override;
  void OnSystemMenuRequested(int32_t x, int32_t y, bool* prevent) override;
  void OnRawWindowMessage(uint32_t message, uintptr_t first, intptr_t second) override;
  void OnAppCommand(const std::string& command_name) override;

 private:
  void EmitQueuedEvent(std::string_view name);
  // The place of `view` in the page views, or the end.
  std::vector<v8::Global<v8::Object>>::iterator FindPageView(PageViewObject* view);
  // Takes `view` out of the window (the list entry stays for the caller).
  void TakeOutPageView(PageViewObject* view);
  void RemoveFromParentChildren();
  void AddToParentChildren();

  std::map<uint32_t, WindowMessageCallback> message_hooks_;
  v8::Global<v8::Value> content_view_;
  std::vector<v8::Global<v8::Object>> page_views_;
  v8::Global<v8::Value> menu_;
  v8::Global<v8::Object> parent_wrapper_;
  base::WeakPtr<WindowObject> parent_;
  // The windows whose parent this is, by id.
  std::map<int32_t, base::WeakPtr<WindowObject>> children_;
  std::unique_ptr<HostWindow> host_window_;
  // Keeps the wrapper (and with it this object) alive while the window is open.
  v8::Global<v8::Object> self_;
  base::WeakPtrFactory<WindowObject> weak_factory_{this};
};

}  // namespace brindlex

#endif  // SRC_API_WINDOW_OBJECT_H_
