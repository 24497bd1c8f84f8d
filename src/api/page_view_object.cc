/*
 * Backs the script class for a further page shown inside a window. Construct gathers the script's
 * options into one preferences object, lets ContentsObjectImpl make or adopt the contents object
 * from it, and joins that to a toolkit page view. Bounds and auto-resize calls go to the toolkit
 * view alone, while a colour also goes to the page. Two observer calls end the link:
 * OnContentsClosed drops only the weak pointer, and PageContentsDestroyed also lets go of the
 * contents wrapper and the pin, after which the script's wrapper may be collected.
 */
#include "src/api/page_view_object.h"

#include <string>
#include <utility>

#include "engine/base/logging.h"
#include "engine/content/page_contents.h"
#include "engine/content/widget_host_view.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/api/contents_names.h"
#include "src/api/contents_object_impl.h"
#include "src/api/window_object.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/private_value.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/browser/lifecycle_controller.h"
#include "src/services/page_devtools.h"
#include "src/services/page_web_settings.h"
#include "src/startup/color_text.h"

namespace brindlex {

namespace {

// Page views take consecutive ids from 1, never given again.
int32_t NextPageViewId() {
  // A plain counter without a lock is enough because page views are made on the UI thread only.
  static int32_t next = 1;
  return next++;
}

// Only the boolean true counts: 1 or a non-empty string gives false, and so does a getter that
// throws.
bool TrueUnder(v8::Isolate* isolate, v8::Local<v8::Object> object, std::string_view key) {
  v8::Local<v8::Value> value;
  return object->Get(isolate->GetCurrentContext(), v8_helpers::StringToV8(isolate, key))
             .ToLocal(&value) &&
         value->IsTrue();
}

void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kPageViewTypeName)
      .SetMethod(kSetAutoResizeName, &PageViewObject::SetAutoResize)
      .SetMethod(kSetBoundsName, &PageViewObject::SetBounds)
      .SetMethod(kGetBoundsName, &PageViewObject::GetBounds)
      .SetMethod(kSetBackgroundColorName, &PageViewObject::SetBackgroundColor)
      .SetProperty(kPageContentsPropertyName, &PageViewObject::GetContentsWrapper);
}

}  // namespace

// Leaves *flags untouched when it returns false. Any object resets them first, so { } yields 0 and
// true, and an object with true under the width key and 1 under the height key yields
// kAutoResizeWidth alone.
bool AutoResizeFlagsFromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, uint8_t* flags) {
  if (value.IsEmpty() || !value->IsObject())
    return false;
  v8::Local<v8::Object> object = value.As<v8::Object>();
  *flags = 0;
  if (TrueUnder(isolate, object, kAutoResizeWidthKey))
    *flags |= ToolkitPageView::kAutoResizeWidth;
  if (TrueUnder(isolate, object, kAutoResizeHeightKey))
    *flags |= ToolkitPageView::kAutoResizeHeight;
  if (TrueUnder(isolate, object, kAutoResizeHorizontalKey))
    *flags |= ToolkitPageView::kAutoResizeHorizontal;
  if (TrueUnder(isolate, object, kAutoResizeVerticalKey))
    *flags |= ToolkitPageView::kAutoResizeVertical;
  return true;
}

// static
v8::Local<v8::FunctionTemplate> PageViewObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &Construct, &BuildPrototype);
}

// static
void PageViewObject::Construct(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  v8::Isolate* isolate = args.isolate();
  LifecycleController* lifecycle = LifecycleControllerGet();
  if (!lifecycle || !lifecycle->is_ready()) {
    ScriptErrorThrower(isolate).ThrowError(kPageViewNotReadyError);
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Anything but an object is no options, and no error.
  v8::Local<v8::Object> options;
  // Otherwise the handle stays empty, which the checks below test before each read.
  if (info.Length() > 0 && info[0]->IsObject())
    options = info[0].As<v8::Object>();
  v8::Local<v8::Object> preferences;
  v8::Local<v8::Value> value;
  if (!options.IsEmpty() &&
      options->Get(context, v8_helpers::StringToV8(isolate, kWindowWebPreferencesOption))
          .ToLocal(&value) &&
      value->IsObject()) {
    // This is the script's own object, so the kind written below shows up on it.
    preferences = value.As<v8::Object>();
  } else {
    preferences = v8::Object::New(isolate);
  }
  // The store below can run script, such as a setter or a proxy trap. What it throws is caught
  // here, so that construction stops before a page is made, and is then thrown on to the caller.
  v8::TryCatch try_catch(isolate);
  if (preferences
          ->Set(context, v8_helpers::StringToV8(isolate, kKindOptionKey),
                v8_helpers::StringToV8(isolate, kBrowserViewKindName))
          .IsNothing()) {
    try_catch.ReThrow();
    return;
  }
  // Only undefined counts as absent; null is handed on like any other value. It travels under a
  // private key, apart from the ordinary properties of the preferences.
  if (!options.IsEmpty() &&
      options->Get(context, v8_helpers::StringToV8(isolate, kPageContentsPropertyName))
          .ToLocal(&value) &&
      !value->IsUndefined()) {
    SetPrivateValue(isolate, preferences, kContentsOptionPrivateKey, value);
  }
  std::string error;
  ContentsObjectImpl::Created created = ContentsObjectImpl::OptionsGetContentsObject(
      isolate, ScriptDictionary(isolate, preferences), &error);
  // A script exception goes before the error text, so the caller sees the original one; the text
  // is thrown only when nothing was caught.
  if (try_catch.HasCaught()) {
    try_catch.ReThrow();
    return;
  }
  if (!created.object) {
    ScriptErrorThrower(isolate).ThrowError(error);
    return;
  }
  auto* view = new PageViewObject(isolate, created.wrapper, created.object);
  ArgumentToCallback(view, &args);
  v8::Local<v8::Object> wrapper = view->GetWrapper();
  // Without a wrapper nothing would own the view, so it is deleted here, and its destructor
  // destroys the contents object as well.
  if (wrapper.IsEmpty()) {
    delete view;
    return;
  }
  // Held until its page goes, whether or not the script keeps it.
  view->pin_.Reset(isolate, wrapper);
}

// Signs up with two sources: the contents object reports its closing, the page its destruction.
// The toolkit view gets the devtools view too, or null when the page has no devtools.
PageViewObject::PageViewObject(v8::Isolate* isolate,
                               v8::Local<v8::Object> contents_wrapper,
                               ContentsObjectImpl* contents)
    : contents_wrapper_(isolate, contents_wrapper),
      contents_(contents->GetWeakPtr()),
      id_(NextPageViewId()) {
  contents->AddContentsObserver(this);
  Observe(contents->page());
  toolkit_page_view_ = CreateToolkitPageView(
      contents->page(), contents->devtools() ? contents->devtools()->GetDevToolsView() : nullptr);
}

// The contents observer is removed before Destroy, so OnContentsClosed is not called on a
// half-destroyed view. The owner and the toolkit view are let go only after Destroy, because
// PageContentsDestroyed reads both.
PageViewObject::~PageViewObject() {
  if (ContentsObjectImpl* contents = contents_.get()) {
    contents->RemoveContentsObserver(this);
    ContentsObjectImpl::Destroy(contents);
  }
  owner_.reset();
  toolkit_page_view_.reset();
  contents_.reset();
  contents_wrapper_.Reset();
  Observe(nullptr);
  pin_.Reset();
}

// A null window clears the page's owner as well as owner_. After the page has gone only owner_
// changes.
void PageViewObject::SetOwner(WindowObject* window) {
  if (ContentsObjectImpl* contents = contents_.get())
    contents->SetOwnerWindow(window ? window->host_window() : nullptr);
  owner_ = window ? window->GetWeakPtr() : base::WeakPtr<WindowObject>();
}

// An empty options object is not ignored: it turns every auto-resize flag off.
void PageViewObject::SetAutoResize(v8::Isolate* isolate, v8::Local<v8::Object> options) {
  uint8_t flags = 0;
  if (AutoResizeFlagsFromScript(isolate, options, &flags))
    toolkit_page_view_->SetAutoResizeFlags(flags);
}

// Works after the page has gone too, since the toolkit view lives until the destructor.
void PageViewObject::SetBounds(const gfx::Rect& bounds) {
  toolkit_page_view_->SetPageViewBounds(bounds);
}

gfx::Rect PageViewObject::GetBounds() const {
  return toolkit_page_view_->GetPageViewBounds();
}

// The toolkit view takes the colour even without a page. With one, the colour is set on the page's
// base, on its present widget view if there is one, and in its web settings.
void PageViewObject::SetBackgroundColor(const std::string& color) {
  const uint32_t argb = ParseHexColor(color);
  toolkit_page_view_->SetPageViewBackgroundColor(argb);
  ContentsObjectImpl* contents = contents_.get();
  content::PageContents* page = contents ? contents->page() : nullptr;
  if (!page)
    return;
  page->SetPageBaseBackgroundColor(argb);
  if (content::WidgetHostView* view = page->GetMainWidgetHostView())
    view->SetBackgroundColor(argb);
  if (PageWebSettings* settings = GetPageWebSettings(page))
    settings->set_background_color(argb);
}

// Null once PageContentsDestroyed has run, but still the contents object after OnContentsClosed
// alone.
v8::Local<v8::Value> PageViewObject::GetContentsWrapper(v8::Isolate* isolate) const {
  if (contents_wrapper_.IsEmpty())
    return v8::Null(isolate);
  return contents_wrapper_.Get(isolate);
}

void PageViewObject::PageContentsDestroyed() {
  // Out of its window's hit test before its page is let go.
  if (WindowObject* window = owner_.get())
    window->host_window()->RemoveHitTestProvider(toolkit_page_view_.get());
  contents_.reset();
  contents_wrapper_.Reset();
  Observe(nullptr);
  // The script may drop it now.
  pin_.Reset();
}

// With the weak pointer cleared, the destructor does not destroy the contents object a second
// time.
void PageViewObject::OnContentsClosed() {
  // The handle stays: the script still reads the contents object, which reports itself destroyed.
  contents_.reset();
}

void InitializePageViewModule(v8::Local<v8::Object> exports,
                              v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context,
                              void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> constructor;
  // A class that cannot be made stops the process, so the export below always has a constructor to
  // store.
  CHECK(PageViewObject::GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor))
      << "cannot make the page view class ";
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kPageViewTypeName), constructor)
      .Check();
}

}  // namespace brindlex
