/*
 * Ties a contents object to a script view that shows its page's toolkit view. The native Create
 * goes through the script constructor, so both ways of making a view end in Construct, which gets
 * the contents object for the given web preferences. The view holds a handle to the contents'
 * wrapper and a weak pointer to the native object, and observes the page so that both are dropped
 * if the page goes first. If the view goes first, it destroys the contents.
 */
#include "src/api/contents_view_object.h"

#include <string>

#include "engine/base/logging.h"
#include "engine/ui/hit_testing.h"
#include "engine/ui/view.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/api/contents_object_impl.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/wrapper_binding.h"
#include "src/services/page_devtools.h"

namespace brindlex {

namespace {

// The toolkit view of the page's DevTools host; null for a contents object without one.
views::View* PageViewOf(ContentsObjectImpl* contents) {
  return contents && contents->devtools() ? contents->devtools()->GetDevToolsView() : nullptr;
}

v8::Local<v8::Value> GetContents(ContentsViewObject* view, v8::Isolate* isolate) {
  return view->GetContentsWrapper(isolate);
}

void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kContentsViewTypeName)
      .SetProperty(kPageContentsPropertyName, &GetContents);
}

}  // namespace

// static
v8::Local<v8::FunctionTemplate> ContentsViewObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &Construct, &BuildPrototype,
                                  ScriptView::GetClassTemplate(isolate));
}

// static
ContentsViewObject* ContentsViewObject::Create(v8::Isolate* isolate,
                                               const ScriptDictionary& web_preferences) {
  // Null means that the class or the construction failed, and the script exception is left for the
  // caller.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> constructor;
  if (!GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor))
    return nullptr;
  v8::Local<v8::Value> argument = web_preferences.GetHandle();
  // Construct takes its argument as a dictionary, so an empty handle is replaced with an empty
  // object.
  if (argument.IsEmpty())
    argument = v8::Object::New(isolate);
  v8::Local<v8::Object> wrapper;
  if (!constructor->NewInstance(context, 1, &argument).ToLocal(&wrapper))
    return nullptr;
  return WrappedNativeObjectFromWrapper<ContentsViewObject>(isolate, wrapper);
}

// static
void ContentsViewObject::Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  v8::Isolate* isolate = args.isolate();
  ScriptDictionary web_preferences(isolate);
  v8::Local<v8::Value> value;
  if (!args.GetNext(&value) || !DictionaryFromValue(isolate, value, &web_preferences)) {
    args.ThrowError();
    return;
  }
  v8::TryCatch try_catch(isolate);
  std::string error;
  ContentsObjectImpl::Created created =
      ContentsObjectImpl::OptionsGetContentsObject(isolate, web_preferences, &error);
  // A script exception raised while getting the contents is passed on unchanged. This comes before
  // the check for a missing object, so that `error` is not thrown in its place.
  if (try_catch.HasCaught()) {
    try_catch.ReThrow();
    return;
  }
  if (!created.object) {
    ScriptErrorThrower(isolate).ThrowError(error);
    return;
  }
  ArgumentToCallback(new ContentsViewObject(isolate, created.wrapper, created.object), &args);
}

// `contents` must not be null: PageViewOf accepts null, but the weak pointer and the page are
// taken from it directly. Construct returns early when it has no object.
ContentsViewObject::ContentsViewObject(v8::Isolate* isolate,
                                       v8::Local<v8::Object> contents_wrapper,
                                       ContentsObjectImpl* contents)
    : ScriptView(PageViewOf(contents)),
      contents_wrapper_(isolate, contents_wrapper),
      contents_(contents->GetWeakPtr()) {
  Observe(contents->page());
}

ContentsViewObject::~ContentsViewObject() {
  // The weak pointer is null once the contents are gone, so they are not destroyed a second time.
  if (ContentsObjectImpl* contents = contents_.get())
    ContentsObjectImpl::Destroy(contents);
  contents_.reset();
  contents_wrapper_.Reset();
  Observe(nullptr);
}

// Script can keep the view after its page is destroyed; the handle is empty by then and the
// property reads as undefined.
v8::Local<v8::Value> ContentsViewObject::GetContentsWrapper(v8::Isolate* isolate) const {
  if (contents_wrapper_.IsEmpty())
    return v8::Undefined(isolate);
  return contents_wrapper_.Get(isolate);
}

int ContentsViewObject::NonClientHitTest(const gfx::Point& point) {
  ContentsObjectImpl* contents = contents_.get();
  views::View* shown = view();
  if (!contents || !shown)
    return ui::HTNOWHERE;
  // The point is converted to the view's own coordinates before the draggable regions are asked.
  // Inside one, HTCAPTION lets the user move the window as if by its title bar.
  return contents->IsDraggableAt(WindowPointToView(shown, point)) ? ui::HTCAPTION : ui::HTNOWHERE;
}

void ContentsViewObject::PageContentsDestroyed() {
  // With the weak pointer cleared here, the destructor skips Destroy for contents whose page has
  // already gone.
  contents_.reset();
  contents_wrapper_.Reset();
  Observe(nullptr);
}

void InitializeContentsViewModule(v8::Local<v8::Object> exports,
                                  v8::Local<v8::Value> module,
                                  v8::Local<v8::Context> context,
                                  void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> constructor;
  // A failure here ends the process, so the module is never left without its class.
  CHECK(ContentsViewObject::GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor))
      << "cannot make the contents view class ";
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kContentsViewTypeName),
                           constructor)
      .Check();
}

}  // namespace brindlex
