// PageViewObject: a further page placed in a window beside or over the window's own content, by
// bounds that the script sets (kPageViewTypeName). It owns its page's contents object, made from
// the options' web preferences (as a page view's page, kind "browserView") or adopted from the
// options' kPageContentsPropertyName, and a toolkit page view (toolkit_page_view.h) that shows the
// page's view and follows the window's size by its auto-resize flags. A window attaches and
// detaches it (window_object.h, the page-view members); while attached, what its page marks
// draggable moves the window.
//
//   const { BrowserView, BaseWindow } = require('brindlex');
//   const view = new BrowserView({ webPreferences: { preload } });
//   win.addBrowserView(view);
//   view.setBounds({ x: 0, y: 0, width: 400, height: 300 });
//   view.webContents.loadURL('file:///path/page.html');
//
// Life: made and pinned (the object keeps its wrapper alive while its page lives) -> attached to
// at most one window at a time -> page gone (the contents object let go, the view unpinned) ->
// destroyed when its wrapper is collected, taking a contents object it still holds with it.
//
// Ownership: the wrapper owns it; it owns the toolkit page view and holds the contents object's
// wrapper. Threading: UI thread of the main process.
#ifndef SRC_API_PAGE_VIEW_OBJECT_H_
#define SRC_API_PAGE_VIEW_OBJECT_H_

#include <node.h>
#include <v8.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/base/weak_ptr.h"
#include "engine/content/page_contents_observer.h"
#include "engine/ui/geometry.h"
#include "engine/v8/wrapper_info.h"
#include "src/api/view_names.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/contents_object_observer.h"
#include "src/ui/toolkit_page_view.h"

namespace brindlex {

class ContentsObjectImpl;
class WindowObject;

class PageViewObject : public WrappedNativeObject,
                       public content::PageContentsObserver,
                       public ContentsObjectObserver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kPageViewTypeName};

  // The class's template, made and cached on the first call.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  PageViewObject(const PageViewObject&) = delete;
  PageViewObject& operator=(const PageViewObject&) = delete;
  // Destroys the contents object when it still holds one.
  ~PageViewObject() override;

  int32_t id() const { return id_; }
  // The window that shows it; null when none does, or it went.
  WindowObject* owner() const { return owner_.get(); }
  // Records the window that shows it (null: none) and tells the page.
  void SetOwner(WindowObject* window);
  ToolkitPageView* toolkit_page_view() const { return toolkit_page_view_.get(); }

  // Script members.
  void SetAutoResize(v8::Isolate* isolate, v8::Local<v8::Object> options);
  void SetBounds(const gfx::Rect& bounds);
  gfx::Rect GetBounds() const;
  void SetBackgroundColor(const std::string& color);
  v8::Local<v8::Value> GetContentsWrapper(v8::Isolate* isolate) const;

 private:
  PageViewObject(v8::Isolate* isolate,
                 v8::Local<v8::Object> contents_wrapper,
                 ContentsObjectImpl* contents);

  static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info);

  // content::PageContentsObserver:
  void PageContentsDestroyed() override;

  // ContentsObjectObserver:
  void OnContentsClosed() override;

  v8::Global<v8::Object> pin_;
  v8::Global<v8::Object> contents_wrapper_;
  base::WeakPtr<ContentsObjectImpl> contents_;
  std::unique_ptr<ToolkitPageView> toolkit_page_view_;
  base::WeakPtr<WindowObject> owner_;
  const int32_t id_;
};

// The auto-resize flags (ToolkitPageView::AutoResizeFlags) of an options object: each key counts
// when it is true. False for a value that is no object.
bool AutoResizeFlagsFromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, uint8_t* flags);

void InitializePageViewModule(v8::Local<v8::Object> exports,
                              v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context,
                              void* priv);

}  // namespace brindlex

#endif  // SRC_API_PAGE_VIEW_OBJECT_H_
