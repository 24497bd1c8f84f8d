// ContentsViewObject: the script view that shows a page. Its toolkit view is the one that the
// page's DevTools host owns (page_devtools.h), so destroying the contents view never deletes it;
// it keeps the page's contents object and, placed in a window, answers the window's non-client
// hit test with the page's draggable regions.
//
//   const { WebContentsView } = require('brindlex');
//   const view = new WebContentsView({ preload: '/path/preload.js' });  // the web preferences
//   view.webContents.loadURL('file:///path/page.html');
//
// The web preferences that name an existing contents object under the hidden key
// kContentsOptionPrivateKey show that page (whose web settings then take the preferences);
// otherwise a new page is made from them. A page window makes one for its page.
//
// Life: made with its page -> page destroyed (the contents object is let go, the view still holds
// the toolkit view until the host deletes it) -> destroyed when its wrapper is collected, taking a
// contents object it still holds with it.
//
// Ownership: the wrapper owns it; it holds the contents object's wrapper. Threading: UI thread of
// the main process.
#ifndef SRC_API_CONTENTS_VIEW_OBJECT_H_
#define SRC_API_CONTENTS_VIEW_OBJECT_H_

#include <node.h>
#include <v8.h>

#include "engine/base/weak_ptr.h"
#include "engine/content/page_contents_observer.h"
#include "src/api/script_view.h"
#include "src/ui/hit_test_provider.h"

namespace brindlex {

class ContentsObjectImpl;
class ScriptDictionary;

class ContentsViewObject : public ScriptView,
                           public content::PageContentsObserver,
                           public HitTestProvider {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kContentsViewTypeName};

  // The class's template (inherits the plain view's), made and cached on the first call.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // A contents view made through the class's constructor (so that its script object is a
  // contents view like any other) with `web_preferences`; null, with the exception pending, when
  // the construction threw.
  static ContentsViewObject* Create(v8::Isolate* isolate, const ScriptDictionary& web_preferences);

  ContentsViewObject(const ContentsViewObject&) = delete;
  ContentsViewObject& operator=(const ContentsViewObject&) = delete;
  ~ContentsViewObject() override;

  // The contents object; null once its page went.
  ContentsObjectImpl* contents() const { return contents_.get(); }
  // Its wrapper; empty once its page went.
  v8::Local<v8::Value> GetContentsWrapper(v8::Isolate* isolate) const;

  // HitTestProvider: 2 (caption) over what the page marked draggable, else 0.
  int NonClientHitTest(const gfx::Point& point) override;

 private:
  ContentsViewObject(v8::Isolate* isolate,
                     v8::Local<v8::Object> contents_wrapper,
                     ContentsObjectImpl* contents);

  static void Construct(const v8::FunctionCallbackInfo<v8::Value>& info);

  // content::PageContentsObserver:
  void PageContentsDestroyed() override;

  v8::Global<v8::Object> contents_wrapper_;
  base::WeakPtr<ContentsObjectImpl> contents_;
};

void InitializeContentsViewModule(v8::Local<v8::Object> exports,
                                  v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context,
                                  void* priv);

}  // namespace brindlex

#endif  // SRC_API_CONTENTS_VIEW_OBJECT_H_
