// PageWindowObject: the script window that shows one page (kPageWindowTypeName). It is a window
// object (window_object.h) whose content view is a contents view (contents_view_object.h) made
// from the window's web preferences, and it ties window and page together:
//   - a close request never closes the window itself: the page's before-unload handlers run, and
//     a page that asks to stay keeps the window (the open-window registry hears that the close
//     was cancelled) while one that unloads closes it, child windows first;
//   - a page that does not answer is reported: kPageUnresponsiveEvent 50 ms after the engine's
//     hang report, or 5 s after a close request the page neither took nor refused, and
//     kPageResponsiveEvent when it answers again;
//   - the page's title becomes the window's unless a kPageTitleEvent listener prevents it;
//   - focus, visibility and background colour reach the page; the page's requests for new bounds
//     move the window; the page's contents object knows the window as its owner, so its file
//     choosers, form popups and full screen use it.
//
//   const { BrowserWindow } = require('brindlex');
//   const win = new BrowserWindow({ width: 800, height: 600, webPreferences: { preload } });
//   win.loadFile('index.html');
//   win.webContents.on('did-finish-load', ...);
//
// Ownership and threading as for the window object; the page's contents object goes with the
// window (destroyed when the window is, unless its page went first).
#ifndef SRC_API_PAGE_WINDOW_OBJECT_H_
#define SRC_API_PAGE_WINDOW_OBJECT_H_

#include <node.h>
#include <v8.h>

#include <string>

#include "engine/base/weak_ptr.h"
#include "engine/content/page_contents_observer.h"
#include "src/api/view_names.h"
#include "src/api/window_object.h"
#include "src/browser/contents_object_observer.h"

namespace brindlex {

class ContentsObjectImpl;
class ContentsViewObject;

class PageWindowObject : public WindowObject,
                         public content::PageContentsObserver,
                         public ContentsObjectObserver {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kPageWindowTypeName};

  // The class's template (inherits the window class's), made and cached on the first call.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // The script constructor's maker (WindowObject::Maker): the window with its page made and
  // shown; null, with the exception pending, when the page could not be made.
  static WindowObject* Make(v8::Isolate* isolate,
                            const WindowOptions& options,
                            WindowObject* parent,
                            v8::Local<v8::Object> options_object);

  PageWindowObject(v8::Isolate* isolate, const WindowOptions& options, WindowObject* parent);
  PageWindowObject(const PageWindowObject&) = delete;
  PageWindowObject& operator=(const PageWindowObject&) = delete;
  // Destroys the page's contents object when it still lives.
  ~PageWindowObject() override;

  // The page's contents object; null once the page went.
  ContentsObjectImpl* contents() const { return contents_.get(); }
  // The contents object's wrapper (kept after the page went); null before there was one.
  v8::Local<v8::Value> GetContentsWrapper(v8::Isolate* isolate) const;

  // Script members of the class.
  void FocusPage();
  void BlurPage();
  bool IsPageFocused() const;
  // Changes the caption-button overlay's colours and height (the keys of its window option);
  // throws when the window has no overlay or a colour is no CSS colour, keeping what was set
  // before the error.
  void SetCaptionOverlay(v8_helpers::Arguments* args);
  // Load through the page's contents object (its loadURL): a URL, or a file path, relative paths
  // taken from the working folder.
  void LoadUrl(v8_helpers::Arguments* args);
  void LoadFile(v8_helpers::Arguments* args);

  // WindowObject:
  void CloseNow() override;
  void Focus() override;
  void Blur() override;
  void SetBackgroundColor(const std::string& color) override;

 private:
  // Makes the page from `options_object`'s web preferences and shows it; false, with an exception
  // pending, when the contents view could not be made.
  bool CreatePage(v8::Isolate* isolate, v8::Local<v8::Object> options_object);
  void LoadUrlText(v8::Isolate* isolate, v8::Local<v8::Value> url);

  // The unresponsive report: arming while armed keeps the first delay.
  void ArmUnresponsiveTimer(int delay_ms);
  void DisarmUnresponsiveTimer();
  void FireUnresponsiveEvent();

  // HostWindowObserver:
  void OnPreferredWidthQuery(int32_t* width) override;
  void OnCloseRequested(bool* prevent) override;
  void OnFocusLost() override;
  void OnFocusGained() override;
  void OnShown() override;
  void OnHidden() override;
  void OnCaptionAreaChanged(const gfx::Rect& area) override;

  // content::PageContentsObserver:
  void OnRendererUnresponsive(content::RenderProcessHost* process) override;
  void OnRendererResponsive(content::RenderProcessHost* process) override;
  void BeforeUnloadDialogCancelled() override;
  void PageContentsDestroyed() override;

  // ContentsObjectObserver:
  void OnContentsClosed() override;
  void OnContentsBoundsRequested(const gfx::Rect& bounds) override;
  void OnContentsActivationRequested() override;
  void OnContentsTitleUpdated(const std::string& title, bool explicit_title) override;

  v8::Global<v8::Object> contents_wrapper_;
  base::WeakPtr<ContentsObjectImpl> contents_;
  // The content view showing the page, kept alive by the window's content-view handle.
  ContentsViewObject* contents_view_ = nullptr;
  bool unresponsive_timer_armed_ = false;
  base::WeakPtrFactory<PageWindowObject> unresponsive_timer_factory_{this};
  base::WeakPtrFactory<PageWindowObject> weak_factory_{this};
};

void InitializePageWindowModule(v8::Local<v8::Object> exports,
                                v8::Local<v8::Value> module,
                                v8::Local<v8::Context> context,
                                void* priv);

// Gives the built-in module table the page window module's initialiser; in the main process,
// before the built-in modules are registered.
void RegisterPageWindowModule();

}  // namespace brindlex

#endif  // SRC_API_PAGE_WINDOW_OBJECT_H_
