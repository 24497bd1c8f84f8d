/*
 * Backs the script class for a window whose content is a web page, on top of WindowObject.
 * Construction runs from ConstructPageWindow through WindowObject::NewWith to Make and CreatePage,
 * which builds the contents view and starts observing the page. From then on window events are
 * passed to the page and page events to the window. Closing takes a detour: OnCloseRequested holds
 * the window open and asks the page to close, and PageContentsDestroyed then closes the window. A
 * single timer, shared by close requests and renderer hangs, reports a page that does not answer.
 */
#include "src/api/page_window_object.h"

#include <optional>
#include <utility>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/time.h"
#include "engine/content/page_contents.h"
#include "engine/content/widget_host.h"
#include "engine/content/widget_host_view.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "src/api/contents_names.h"
#include "src/api/contents_object_impl.h"
#include "src/api/contents_view_object.h"
#include "src/api/window_module.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/private_value.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/browser/lifecycle_controller.h"
#include "src/browser/open_window_list.h"
#include "src/services/page_devtools.h"
#include "src/services/page_web_settings.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/color_text.h"
#include "src/ui/toolkit_page_view.h"

namespace brindlex {

namespace {

// A property of `object`; empty when it is missing or undefined, or its getter threw.
v8::Local<v8::Value> PropertyOf(v8::Isolate* isolate,
                                v8::Local<v8::Object> object,
                                std::string_view key) {
  // Null is a value here and is returned; only undefined is treated as missing.
  v8::Local<v8::Value> value;
  if (object.IsEmpty() ||
      !object->Get(isolate->GetCurrentContext(), v8_helpers::StringToV8(isolate, key))
           .ToLocal(&value) ||
      value->IsUndefined()) {
    return {};
  }
  return value;
}

// The web preferences the page is made from: the script's own object when it gave one, so that
// what the window adds to it is seen there too.
v8::Local<v8::Object> WebPreferencesObject(v8::Isolate* isolate,
                                           v8::Local<v8::Object> options_object) {
  v8::Local<v8::Value> value = PropertyOf(isolate, options_object, kWindowWebPreferencesOption);
  // Null and primitives do not pass IsObject and get a fresh object, so the caller always has
  // something to write to.
  if (!value.IsEmpty() && value->IsObject())
    return value.As<v8::Object>();
  return v8::Object::New(isolate);
}

// The file URL of `path`, taken from the working folder when relative; every byte but the
// unreserved ones and "/" escaped, so that no character of the path changes what the URL says.
std::string FileUrlFromPath(const std::string& path) {
  base::FilePath absolute(path);
  base::FilePath working_folder;
  if (!absolute.IsAbsolute() && base::GetCurrentDirectory(&working_folder))
    absolute = working_folder.Append(path);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : absolute.value()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url.push_back(static_cast<char>(c));
    } else {
      url.push_back('%');
      url.push_back(kHex[c >> 4]);
      url.push_back(kHex[c & 0xF]);
    }
  }
  return url;
}

// Only the members that a page adds are set here; those of every window come from the window
// class's template, which GetClassTemplate passes as the parent.
void BuildPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kPageWindowTypeName)
      .SetMethod(kFocusPageName, &PageWindowObject::FocusPage)
      .SetMethod(kBlurPageName, &PageWindowObject::BlurPage)
      .SetMethod(kIsPageFocusedName, &PageWindowObject::IsPageFocused)
      .SetMethod(kSetCaptionOverlayName, &PageWindowObject::SetCaptionOverlay)
      .SetMethod(kLoadUrlName, &PageWindowObject::LoadUrl)
      .SetMethod(kLoadFileName, &PageWindowObject::LoadFile)
      .SetProperty(kPageContentsPropertyName, &PageWindowObject::GetContentsWrapper);
}

// The constructor behind `new`. It refuses to run before the app is ready, and it ends with either
// a window or an exception, never silently with neither.
void ConstructPageWindow(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  v8::Isolate* isolate = info.GetIsolate();
  LifecycleController* lifecycle = LifecycleControllerGet();
  if (!lifecycle || !lifecycle->is_ready()) {
    ScriptErrorThrower(isolate).ThrowError(kPageWindowNotReadyError);
    return;
  }
  // One options argument at most: a second one is a mistake the caller should hear of.
  if (info.Length() >= 2) {
    args.Skip();
    args.Skip();
    args.ThrowError();
    return;
  }
  // NewWith can fail in two ways. An exception raised on the way, for example by an option's
  // getter or setter, is thrown on unchanged; a null window without one gets the general argument
  // error below.
  v8::TryCatch try_catch(isolate);
  WindowObject* window = WindowObject::NewWith(&args, &PageWindowObject::Make);
  if (try_catch.HasCaught()) {
    try_catch.ReThrow();
    return;
  }
  if (!window)
    args.ThrowError();
}

}  // namespace

// static
v8::Local<v8::FunctionTemplate> PageWindowObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &ConstructPageWindow, &BuildPrototype,
                                  WindowClassTemplate(isolate));
}

// static
WindowObject* PageWindowObject::Make(v8::Isolate* isolate,
                                     const WindowOptions& options,
                                     WindowObject* parent,
                                     v8::Local<v8::Object> options_object) {
  // Made in two steps because CreatePage needs the native window that the base class sets up, and
  // because it can fail, which a constructor could not report. It returns false only before
  // contents_view_ and contents_ are set, so deleting the window then has no page to take down.
  auto* window = new PageWindowObject(isolate, options, parent);
  if (!window->CreatePage(isolate, options_object)) {
    delete window;
    return nullptr;
  }
  return window;
}

PageWindowObject::PageWindowObject(v8::Isolate* isolate,
                                   const WindowOptions& options,
                                   WindowObject* parent)
    : WindowObject(isolate, options, parent) {}

PageWindowObject::~PageWindowObject() {
  // The native window may outlive the content view by a task.
  if (contents_view_)
    host_window()->RemoveHitTestProvider(contents_view_);
  // Once the observer is removed the contents object no longer reports its closing here, so
  // OnContentsClosed is called by hand to detach the page views before the contents object is
  // destroyed.
  if (ContentsObjectImpl* contents = contents_.get()) {
    contents->RemoveContentsObserver(this);
    OnContentsClosed();
    ContentsObjectImpl::Destroy(contents);
  }
  weak_factory_.InvalidateWeakPtrs();
  contents_.reset();
  contents_wrapper_.Reset();
  DisarmUnresponsiveTimer();
  Observe(nullptr);
}

// Collects what the window knows about the page into the preferences, creates the contents view
// from them, and links window and page both ways. False means that no page was made; a script
// exception may then be pending.
bool PageWindowObject::CreatePage(v8::Isolate* isolate, v8::Local<v8::Object> options_object) {
  v8::Local<v8::Object> preferences = WebPreferencesObject(isolate, options_object);
  // The page is drawn on the window's colour until it paints; a translucent window's page is
  // transparent.
  v8::Local<v8::Value> color = PropertyOf(isolate, options_object, kOptionBackgroundColor);
  // A colour given by the script wins over translucency. A value that is not a string is passed
  // over, and the window's translucency then decides.
  if (!color.IsEmpty() && color->IsString()) {
    SetPrivateValue(isolate, preferences, kOffscreenColorPrivateKey, color);
  } else if (host_window()->IsTranslucent()) {
    SetPrivateValue(isolate, preferences, kOffscreenColorPrivateKey,
                    v8_helpers::StringToV8(isolate, ColorToTextWithAlpha(0, /*with_prefix=*/true)));
  }
  // A page that may not paint while hidden needs to know whether it starts hidden.
  v8::Local<v8::Value> paint_when_hidden =
      PropertyOf(isolate, options_object, kPaintWhenHiddenOption);
  // Only an explicit false matters; 0 or a missing option skips this block. A missing show option
  // counts as shown and stores true, while false, 0 or null stores false.
  if (!paint_when_hidden.IsEmpty() && paint_when_hidden->IsFalse()) {
    v8::Local<v8::Value> show = PropertyOf(isolate, options_object, kOptionShow);
    const bool shown = show.IsEmpty() || show->BooleanValue(isolate);
    // The script's own options object may refuse the store (a setter that throws, a proxy): its
    // exception then reaches the constructor's caller.
    if (preferences
            ->Set(isolate->GetCurrentContext(), v8_helpers::StringToV8(isolate, kOptionShow),
                  v8::Boolean::New(isolate, shown))
            .IsNothing()) {
      return false;
    }
  }
  // An existing contents object is handed over under a private key. Null is handed on as well,
  // since PropertyOf filters out only undefined.
  if (v8::Local<v8::Value> existing =
          PropertyOf(isolate, options_object, kPageContentsPropertyName);
      !existing.IsEmpty()) {
    SetPrivateValue(isolate, preferences, kContentsOptionPrivateKey, existing);
  }

  ScriptDictionary web_preferences(isolate, preferences);
  ContentsViewObject* view = ContentsViewObject::Create(isolate, web_preferences);
  if (!view || !view->contents())
    return false;
  // The destructor takes the view out of the hit test again; the two calls must stay paired.
  host_window()->AddHitTestProvider(view);
  contents_view_ = view;
  ContentsObjectImpl* contents = view->contents();
  // The wrapper is held strongly and the contents object weakly: the script can go on reading the
  // wrapper after the page has gone, while contents_ tells the methods here whether there is still
  // something to act on.
  contents_wrapper_.Reset(isolate, view->GetContentsWrapper(isolate).As<v8::Object>());
  contents_ = contents->GetWeakPtr();
  contents->AddContentsObserver(this);
  Observe(contents->page());
  contents->SetOwnerWindow(host_window());
  // The window laid out its caption buttons before the page existed.
  if (std::optional<gfx::Rect> area = host_window()->GetCaptionAreaRect())
    contents->page()->UpdateWindowControlsOverlay(*area);
  // Comes last, so that anything this sets off already finds contents_ set and the observers in
  // place.
  SetContentView(isolate, view->GetWrapper(), view->view());
  return true;
}

// PageContentsDestroyed leaves the handle alone, so unlike a page view's, this property still
// gives the contents object after its page has gone.
v8::Local<v8::Value> PageWindowObject::GetContentsWrapper(v8::Isolate* isolate) const {
  if (contents_wrapper_.IsEmpty())
    return v8::Null(isolate);
  return contents_wrapper_.Get(isolate);
}

// Moves focus inside the page only, not to the native window. It does nothing when the page is
// gone or has no widget host yet.
void PageWindowObject::FocusPage() {
  if (ContentsObjectImpl* contents = contents_.get(); contents && contents->page()) {
    if (content::WidgetHost* widget = contents->page()->GetMainWidgetHost())
      widget->Focus();
  }
}

void PageWindowObject::BlurPage() {
  if (ContentsObjectImpl* contents = contents_.get(); contents && contents->page()) {
    if (content::WidgetHost* widget = contents->page()->GetMainWidgetHost())
      widget->Blur();
  }
}

// False rather than an error when there is no page or no widget view.
bool PageWindowObject::IsPageFocused() const {
  ContentsObjectImpl* contents = contents_.get();
  if (!contents || !contents->page())
    return false;
  content::WidgetHostView* view = contents->page()->GetMainWidgetHostView();
  return view && view->HasFocus();
}

// The value goes on as it came, without conversion, so that the contents object judges it. Only
// the first argument is used; a call without one throws.
void PageWindowObject::LoadUrl(v8_helpers::Arguments* args) {
  v8::Local<v8::Value> url;
  if (!args->GetNext(&url)) {
    args->ThrowError();
    return;
  }
  LoadUrlText(args->isolate(), url);
}

// Unlike LoadUrl, this needs an argument that converts to a string, and it turns that into a file
// URL before taking the same path.
void PageWindowObject::LoadFile(v8_helpers::Arguments* args) {
  std::string path;
  if (!args->GetNext(&path)) {
    args->ThrowError();
    return;
  }
  LoadUrlText(args->isolate(), v8_helpers::StringToV8(args->isolate(), FileUrlFromPath(path)));
}

// Shared end of LoadUrl and LoadFile. Without a contents wrapper the call is dropped without an
// error.
void PageWindowObject::LoadUrlText(v8::Isolate* isolate, v8::Local<v8::Value> url) {
  if (contents_wrapper_.IsEmpty())
    return;
  // The contents object's own load, with its checks and errors.
  CallScriptMethod(isolate, contents_wrapper_.Get(isolate), kLoadUrlName, {url});
}

// Operations ------------------------------------------------------------------------------------

void PageWindowObject::CloseNow() {
  {
    // CloseNow is also reached from native code, by way of PageContentsDestroyed, where no handle
    // scope need be open for the child wrappers.
    v8::HandleScope handle_scope(isolate());
    // Children go first, at once: they must not outlive the page of their parent.
    for (v8::Local<v8::Value> child : GetChildWrappers()) {
      if (WindowObject* window = WrappedNativeObjectFromWrapper<WindowObject>(isolate(), child))
        window->host_window()->CloseWindowNow();
    }
  }
  WindowObject::CloseNow();
  // The window is closed, so a report still waiting must not fire.
  DisarmUnresponsiveTimer();
}

// For an offscreen page, focus goes to the page's widget and the window's own focus handling is
// skipped; Blur mirrors this.
void PageWindowObject::Focus() {
  if (ContentsObjectImpl* contents = contents_.get(); contents && contents->IsOffscreen()) {
    FocusPage();
    return;
  }
  WindowObject::Focus();
}

void PageWindowObject::Blur() {
  if (ContentsObjectImpl* contents = contents_.get(); contents && contents->IsOffscreen()) {
    BlurPage();
    return;
  }
  WindowObject::Blur();
}

// The window takes the colour first and keeps it even when there is no page. The page then needs
// it in three places: its base colour, the present widget view and its settings.
void PageWindowObject::SetBackgroundColor(const std::string& color) {
  WindowObject::SetBackgroundColor(color);
  const uint32_t argb = ParseHexColor(color);
  content::PageContents* page = page_contents();
  if (!page)
    return;
  page->SetPageBaseBackgroundColor(argb);
  if (content::WidgetHostView* view = page->GetMainWidgetHostView())
    view->SetBackgroundColor(argb);
  // Later documents of the page start on the colour too.
  if (PageWebSettings* settings = GetPageWebSettings(page))
    settings->set_background_color(argb);
}

// The unresponsive report ---------------------------------------------------------------------

void PageWindowObject::ArmUnresponsiveTimer(int delay_ms) {
  // A timer already running keeps its deadline. If a hang is reported while a close request is
  // waiting, the report still comes after the delay of the close request, and only once.
  if (unresponsive_timer_armed_)
    return;
  unresponsive_timer_armed_ = true;
  // The task holds a weak pointer, so it does nothing if the timer was disarmed or the window
  // destroyed in the meantime.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostDelayedTask(
      FROM_HERE,
      base::BindOnce(&PageWindowObject::FireUnresponsiveEvent,
                     unresponsive_timer_factory_.GetWeakPtr()),
      base::Milliseconds(delay_ms));
}

// A posted task cannot be taken back, so its weak pointer is made invalid instead. Arming again
// hands out a new one: after arm, disarm, arm, the first task does nothing and the second one
// fires.
void PageWindowObject::DisarmUnresponsiveTimer() {
  unresponsive_timer_armed_ = false;
  unresponsive_timer_factory_.InvalidateWeakPtrs();
}

// Disarms first, so that a later hang or close request can arm the timer again. A closed or
// disabled window reports nothing.
void PageWindowObject::FireUnresponsiveEvent() {
  DisarmUnresponsiveTimer();
  if (host_window()->IsClosed() || !host_window()->IsWindowEnabled())
    return;
  EmitWindowEvent(kPageUnresponsiveEvent);
}

// HostWindowObserver ----------------------------------------------------------------------------

void PageWindowObject::OnPreferredWidthQuery(int32_t* width) {
  if (content::PageContents* page = page_contents())
    *width = page->GetPreferredSize().width();
}

// Starts the close and leaves the outcome to later calls. If the page goes, PageContentsDestroyed
// closes the window; if the user chooses to stay, BeforeUnloadDialogCancelled stops the timer; if
// the page does not answer in kCloseUnresponsiveDelayMs, the unresponsive event is emitted.
void PageWindowObject::OnCloseRequested(bool* prevent) {
  // The page decides: the window closes when the page goes.
  *prevent = true;
  ArmUnresponsiveTimer(kCloseUnresponsiveDelayMs);
  ContentsObjectImpl* contents = contents_.get();
  content::PageContents* page = page_contents();
  if (!contents || !page)
    return;
  // The close is the user's act in the page: its handlers may ask the user to stay.
  contents->PageViewUpdate();
  // Walks a copy of the list, because the window's own list may change while the pages are being
  // told.
  for (ToolkitPageView* page_view : std::vector<ToolkitPageView*>(host_window()->page_views())) {
    content::PageContents* shown = page_view->page_contents();
    if (ContentsObjectImpl* shown_contents = ContentsObjectImpl::FromPage(shown))
      shown_contents->PageViewUpdate();
    // The answer is thrown away: page views get to run their handlers, but only the window's main
    // page can keep the window open.
    if (shown && shown->NeedToFireBeforeUnloadOrUnload())
      shown->DispatchBeforeUnload(base::BindOnce([](bool proceed) {}));
  }
  page->ClosePage();
}

void PageWindowObject::OnFocusLost() {
  WindowObject::OnFocusLost();
}

void PageWindowObject::OnFocusGained() {
  // Focus is not moved into the page while its devtools are showing, as that would take it away
  // from them. The window's own handling runs in both cases.
  ContentsObjectImpl* contents = contents_.get();
  if (contents && !(contents->devtools() && contents->devtools()->IsDevToolsShowing()))
    FocusPage();
  WindowObject::OnFocusGained();
}

// Together with OnHidden this keeps the page's visibility in step with the window's; the page is
// told before the base class acts.
void PageWindowObject::OnShown() {
  if (content::PageContents* page = page_contents())
    page->WasShown();
  WindowObject::OnShown();
}

void PageWindowObject::OnHidden() {
  if (content::PageContents* page = page_contents())
    page->WasHidden();
  WindowObject::OnHidden();
}

// Covers changes after creation; CreatePage passes on the area that was there before the page.
void PageWindowObject::OnCaptionAreaChanged(const gfx::Rect& area) {
  // What the caption buttons cover is the page's to keep clear.
  if (content::PageContents* page = page_contents())
    page->UpdateWindowControlsOverlay(area);
}

// content::PageContentsObserver ---------------------------------------------------------------

void PageWindowObject::OnRendererUnresponsive(content::RenderProcessHost* process) {
  ArmUnresponsiveTimer(kHangUnresponsiveDelayMs);
}

// The responsive event is emitted even when the delay had not run out, so a listener can get it
// without an unresponsive event before it.
void PageWindowObject::OnRendererResponsive(content::RenderProcessHost* process) {
  DisarmUnresponsiveTimer();
  EmitWindowEvent(kPageResponsiveEvent);
}

// The page has answered and stays, so the close is reported as cancelled and the timer that
// OnCloseRequested started is stopped.
void PageWindowObject::BeforeUnloadDialogCancelled() {
  ReportWindowCloseCancelled(host_window());
  DisarmUnresponsiveTimer();
}

// Last step of an ordinary close. contents_ is cleared first, so that neither CloseNow nor the
// destructor works on a page that is gone or destroys the contents object again.
void PageWindowObject::PageContentsDestroyed() {
  contents_.reset();
  Observe(nullptr);
  CloseNow();
}

// ContentsObjectObserver ----------------------------------------------------------------------

void PageWindowObject::OnContentsClosed() {
  DetachAllPageViews();
}

void PageWindowObject::OnContentsBoundsRequested(const gfx::Rect& bounds) {
  host_window()->SetWindowBounds(bounds, /*animate=*/false);
}

// Hides the menu bar only when it is of the auto-hiding kind and showing now; a permanent one is
// left alone.
void PageWindowObject::OnContentsActivationRequested() {
  HostWindow* window = host_window();
  if (window->IsMenuBarAutoHiding() && window->IsMenuBarShown())
    window->ShowMenuBar(false);
}

// The page's title becomes the window's unless a listener prevents it. The weak pointer is taken
// before the event, since its listeners run script.
void PageWindowObject::OnContentsTitleUpdated(const std::string& title, bool explicit_title) {
  base::WeakPtr<PageWindowObject> self = weak_factory_.GetWeakPtr();
  const bool prevented = EmitWindowEventWith(kPageTitleEvent, &EmitEventWithObjectStringAndBool,
                                             title, explicit_title);
  // A listener may have closed or destroyed the window.
  if (prevented || !self || host_window()->IsClosed())
    return;
  v8::HandleScope handle_scope(isolate());
  if (GetWrapper().IsEmpty())
    return;
  host_window()->SetWindowTitle(title);
}

// The module ------------------------------------------------------------------------------------

void InitializePageWindowModule(v8::Local<v8::Object> exports,
                                v8::Local<v8::Value> module,
                                v8::Local<v8::Context> context,
                                void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> constructor;
  CHECK(PageWindowObject::GetClassTemplate(isolate)->GetFunction(context).ToLocal(&constructor))
      << "cannot make the page window class ";
  // The window class's static functions (the window of an id, every window) answer for page
  // windows too: the class inherits them as a derived class of the language would.
  v8::Local<v8::Function> window_constructor;
  // A function template gives one function per context, so this is the same window constructor
  // that scripts in this context see, with whatever was put on it.
  if (WindowClassTemplate(isolate)->GetFunction(context).ToLocal(&window_constructor))
    constructor->SetPrototype(context, window_constructor).Check();
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kPageWindowTypeName),
                           constructor)
      .Check();
}

void RegisterPageWindowModule() {
  ProvideBuiltinModule(kPageWindowModuleName, &InitializePageWindowModule);
}

}  // namespace brindlex
