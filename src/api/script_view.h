// ScriptView: the script-side handle of one toolkit view (a node of a window's view tree). It
// records the view and whether it owns it: a view it owns is deleted with it; one another owns (a
// page's view, owned by the page's DevTools host) only goes out of reach. Every view it holds is
// marked as owned by its client, so that a parent view never deletes it with its children.
//
// The view module (kViewModuleName) exports the plain view class (kViewTypeName), whose
// constructor makes an empty toolkit view; the contents view (contents_view_object.h) and the
// picture view (picture_view_object.h) derive from ScriptView and their classes from the plain
// one.
//
//   const { View } = require('brindlex');
//   const view = new View();
//
// Ownership: once bound, the wrapper owns the script view (WrappedNativeObject). Threading: UI
// thread of the main process.
#ifndef SRC_API_SCRIPT_VIEW_H_
#define SRC_API_SCRIPT_VIEW_H_

#include <node.h>
#include <v8.h>

#include <memory>

#include "engine/ui/view.h"
#include "engine/v8/wrapper_info.h"
#include "src/api/view_names.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

class ScriptView : public WrappedNativeObject {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kViewTypeName};

  // The plain view class's template, made and cached on the first call; the classes of the other
  // views inherit it.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  // Owns `view`.
  explicit ScriptView(std::unique_ptr<views::View> view);
  ScriptView(const ScriptView&) = delete;
  ScriptView& operator=(const ScriptView&) = delete;
  // Deletes the view when it owns it.
  ~ScriptView() override;

  // Null once the view went.
  views::View* view() const { return tracker_.view(); }

 protected:
  // Shows `view`, which another owns.
  explicit ScriptView(views::View* view);

 private:
  std::unique_ptr<views::View> owned_view_;
  views::ViewTracker tracker_;
};

void InitializeViewModule(v8::Local<v8::Object> exports,
                          v8::Local<v8::Value> module,
                          v8::Local<v8::Context> context,
                          void* priv);

// Gives the built-in module table the view modules' initialisers (the plain, contents, picture
// and page views); in the main process, before the built-in modules are registered.
void RegisterViewModules();

}  // namespace brindlex

#endif  // SRC_API_SCRIPT_VIEW_H_
