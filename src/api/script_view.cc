/*
 * Exposes toolkit views to script as handles and publishes the plain view class that the other
 * view classes build on. A handle made from a unique_ptr keeps its view alive until the handle
 * goes; one made from a raw pointer only tracks the view. RegisterViewModules just fills the
 * module table, and InitializeViewModule later puts the class on the exports.
 */
#include "src/api/script_view.h"

#include <utility>

#include "engine/ui/view.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/api/contents_view_object.h"
#include "src/api/page_view_object.h"
#include "src/api/picture_view_object.h"
#include "src/bindings/wrapper_binding.h"
#include "src/startup/builtin_modules.h"

namespace brindlex {

namespace {

void ConstructView(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  ArgumentToCallback(new ScriptView(std::make_unique<views::View>()), &args);
}

}  // namespace

// static
v8::Local<v8::FunctionTemplate> ScriptView::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &ConstructView, nullptr);
}

// The tracker takes its pointer from owned_view_, not from the moved-from parameter, so
// owned_view_ must stay declared before tracker_.
ScriptView::ScriptView(std::unique_ptr<views::View> view)
    : owned_view_(std::move(view)), tracker_(owned_view_.get()) {
  owned_view_->set_owned_by_client();
}

// A null view is accepted: owned_view_ stays empty and view() gives null.
ScriptView::ScriptView(views::View* view) : tracker_(view) {
  if (view)
    view->set_owned_by_client();
}

// This body runs before the members are destroyed, so the parent is still given a live view to
// remove.
ScriptView::~ScriptView() {
  // A view of its own leaves the window that shows it before it goes.
  if (owned_view_ && owned_view_->parent())
    owned_view_->parent()->RemoveChildView(owned_view_.get());
}

void InitializeViewModule(v8::Local<v8::Object> exports,
                          v8::Local<v8::Value> module,
                          v8::Local<v8::Context> context,
                          void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  exports
      ->CreateDataProperty(
          context, v8_helpers::StringToV8(isolate, kViewTypeName),
          ScriptView::GetClassTemplate(isolate)->GetFunction(context).ToLocalChecked())
      .Check();
}

void RegisterViewModules() {
  ProvideBuiltinModule(kViewModuleName, &InitializeViewModule);
  ProvideBuiltinModule(kContentsViewModuleName, &InitializeContentsViewModule);
  ProvideBuiltinModule(kPictureViewModuleName, &InitializePictureViewModule);
  ProvideBuiltinModule(kPageViewModuleName, &InitializePageViewModule);
}

}  // namespace brindlex
