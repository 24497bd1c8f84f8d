/*
 * Joins an engine page to its script object and turns the engine's callbacks about that page into
 * events on the script object. The static factories build an object, give it a page, bind and pin
 * a wrapper and then run the script initialiser; adopted pages stay with their owner, while pages
 * made or taken over here belong to the DevTools host until an embedder frame takes a guest.
 * Engine callbacks pass through CanEmit() and the emission helpers, which need a live wrapper.
 * Listeners run synchronously and may destroy the object or its window, so code that goes on after
 * an event holds a weak pointer and checks it. Teardown starts in the destructor or with the
 * page's own end, and both meet in PageDestroyed(), which does its work once.
 */
#include "src/api/contents_object_impl.h"

#include <node.h>

#include <set>
#include <utility>

#include "engine/base/location.h"
#include "engine/base/logging.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/frame_tree_node.h"
#include "engine/content/media_mime_types.h"
#include "engine/content/navigation_entry.h"
#include "engine/content/navigation_handle.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_transition.h"
#include "engine/content/plugin_service.h"
#include "engine/content/pointer_lock_result.h"
#include "engine/content/render_process_host.h"
#include "engine/content/widget_host.h"
#include "engine/content/widget_host_view.h"
#include "engine/extensions/extension_page_observer.h"
#include "engine/extensions/view_type.h"
#include "engine/net/http_headers.h"
#include "engine/net/net_errors.h"
#include "engine/ui/widget.h"
#include "engine/v8/internal_field.h"
#include "src/api/contents_id_map.h"
#include "src/api/contents_module.h"
#include "src/api/contents_page_settings.h"
#include "src/api/frame_capture_sink.h"
#include "src/api/frame_object.h"
#include "src/api/script_session_impl.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/context_menu_converter.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/input_event_converter.h"
#include "src/bindings/script_event.h"
#include "src/bindings/script_function.h"
#include "src/bindings/value_converter.h"
#include "src/browser/application_record_converter.h"
#include "src/browser/autofill_driver.h"
#include "src/browser/file_chooser_helper.h"
#include "src/browser/lifecycle_controller.h"
#include "src/browser/network_identity.h"
#include "src/browser/script_dialog_manager.h"
#include "src/browser/session_context.h"
#include "src/services/contents_permission_helper.h"
#include "src/services/guest_contents_delegate.h"
#include "src/services/guest_contents_registry.h"
#include "src/services/page_web_settings.h"
#include "src/services/page_zoom_controller.h"
#include "src/startup/color_text.h"
#include "src/startup/script_runtime_utilities.h"
#include "src/ui/host_window.h"
#include "src/ui/offscreen_contents_view.h"
#include "src/ui/owner_window_record.h"
#include "src/ui/toolkit_page_view.h"

namespace brindlex {

namespace {

// The page's link to its object: its address is the user-data key.
const char kContentsLinkKey = 0;

// User data that leads from a page back to its object. It holds a weak pointer because an adopted,
// background or attached guest page can outlive the object; FromPage() then gets null from the
// link instead of a dangling pointer, and the stale link needs no removal.
class ContentsLink : public base::SupportsUserData::Data {
 public:
  explicit ContentsLink(base::WeakPtr<ContentsObjectImpl> object) : object_(std::move(object)) {}
  ContentsObjectImpl* object() const { return object_.get(); }

 private:
  const base::WeakPtr<ContentsObjectImpl> object_;
};

// Background colours.
constexpr uint32_t kTransparent = 0;
// The fallback for an offscreen page whose options carry no private colour, and for a page without
// a colour in its settings unless it is a browser view or a guest, which fall back to
// kTransparent.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// The forward/back bit of a navigation's transition.
constexpr uint32_t kForwardBackTransitionBit = 0x01000000;

// Where `guest`'s view sits in `embedder`'s: the difference of the two views' origins, each
// coordinate saturating at the 32-bit limits. (0, 0) when either has no view.
gfx::Point GuestViewOffset(content::PageContents* guest, content::PageContents* embedder) {
  // The result is what has to be added to a point in the guest's view to get the same point in the
  // embedder's. With the guest's view at (300, 120) and the embedder's at (100, 50) it is (200,
  // 70).
  content::WidgetHostView* guest_view = guest ? guest->GetMainWidgetHostView() : nullptr;
  content::WidgetHostView* embedder_view = embedder ? embedder->GetMainWidgetHostView() : nullptr;
  if (!guest_view || !embedder_view)
    return gfx::Point();
  return gfx::PointDifference(guest_view->GetViewBounds().origin(),
                              embedder_view->GetViewBounds().origin());
}

// Moves the rectangle and keeps its size: (10.5, 4) with offset (200, 70) becomes (210.5, 74). The
// offset is converted to float first, so fractions in the element's bounds survive.
gfx::RectF OffsetRect(const gfx::RectF& rect, const gfx::Point& offset) {
  return gfx::RectF(rect.x() + static_cast<float>(offset.x()),
                    rect.y() + static_cast<float>(offset.y()), rect.width(), rect.height());
}

// The kind that the options' kind key names; the table holds the two kinds only the key makes
// and two plain ones.
std::optional<ContentsKind> KindFromOptionName(std::string_view name) {
  // "remote" and "backgroundPage" are left out, since those kinds come from FromOrCreate()
  // adopting a page and cannot be asked for. Such a name, like an unknown one, gives no value, and
  // MakeFromOptions() then keeps its default of a plain window page.
  static constexpr std::pair<std::string_view, ContentsKind> kTable[] = {
      {kBrowserViewKindName, ContentsKind::kBrowserView},
      {"offscreen", ContentsKind::kOffscreen},
      {kWebViewKindName, ContentsKind::kWebView},
      {"window", ContentsKind::kWindow},
  };
  for (const auto& [entry_name, kind] : kTable) {
    if (entry_name == name)
      return kind;
  }
  return std::nullopt;
}

// The session the options' session object names, else the one their partition name gives.
SessionContext* SessionFromOptions(const ScriptDictionary& options) {
  // The session object wins over the partition name, but only if it really wraps a session that
  // still has its context. Any other value under the key is passed over without an error, and the
  // partition name decides.
  v8::Local<v8::Value> session_value;
  if (options.Get(kSessionOptionKey, &session_value)) {
    if (ScriptSessionImpl* session =
            ScriptSessionImpl::FromWrapper(options.isolate(), session_value)) {
      if (session->session_context())
        return session->session_context();
    }
  }
  std::string partition;
  options.Get(kPartitionOptionKey, &partition);
  return SessionContext::ForPartitionName(partition, {});
}

// Reads the colour text from a V8 private property. Private::ForApi() returns the same key for the
// same name within an isolate, so the code that stores the colour and this reader meet by name
// while scripts cannot see the property. A missing property reads as undefined, fails the string
// test and gives false, as a failed lookup does.
bool ReadPrivateColor(const ScriptDictionary& options, std::string* color_text) {
  v8::Local<v8::Object> object = options.GetHandle();
  if (object.IsEmpty())
    return false;
  v8::Isolate* isolate = options.isolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Private> key =
      v8::Private::ForApi(isolate, v8_helpers::StringToV8(isolate, kOffscreenColorPrivateKey));
  v8::Local<v8::Value> value;
  if (!object->GetPrivate(context, key).ToLocal(&value) || !value->IsString())
    return false;
  return v8_helpers::ConvertFromV8(isolate, value, color_text);
}

// A missing frame gives the default id pair, so events that carry process and routing ids keep the
// same number of arguments with or without a frame.
content::GlobalFrameId IdsOf(content::FrameHost* frame) {
  return frame ? frame->GetGlobalId() : content::GlobalFrameId();
}

// The host a navigation will show in: the node's speculative host, else its current one.
content::FrameHost* NavigationFrame(content::NavigationHandle* navigation) {
  // Meant for events sent before the commit, when a navigation that changes hosts has its target
  // in the speculative host and the current one still shows the old document.
  // EmitFinishedNavigation() asks the navigation for its own host instead.
  content::FrameTreeNode* node = navigation->frame_tree_node();
  if (!node)
    return nullptr;
  if (content::FrameHost* speculative = node->speculative_frame_host())
    return speculative;
  return node->current_frame_host();
}

// The function a device chooser's listener answers with: it takes the chosen device's id. An
// answer that is no id still answers, as a refusal: the page must not wait on a listener whose
// mistake it cannot see.
void RunChooseDevice(const ContentsObject::ChooseDeviceCallback& choose,
                     v8_helpers::Arguments* arguments) {
  std::string device_id;
  if (!arguments->GetNext(&device_id)) {
    arguments->ThrowError();
    choose.Run(std::string());
    return;
  }
  choose.Run(device_id);
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a kind is added. The empty text after it is reached only by a value outside the enumeration,
// such as a cast integer.
std::string_view ContentsKindName(ContentsKind kind) {
  switch (kind) {
    case ContentsKind::kBackgroundPage:
      return "backgroundPage";
    case ContentsKind::kWindow:
      return "window";
    case ContentsKind::kBrowserView:
      return kBrowserViewKindName;
    case ContentsKind::kRemote:
      return "remote";
    case ContentsKind::kWebView:
      return kWebViewKindName;
    case ContentsKind::kOffscreen:
      return "offscreen";
  }
  return "";
}

// static
v8::Local<v8::FunctionTemplate> ContentsObjectImpl::GetClassTemplate(v8::Isolate* isolate) {
  return ContentsClassTemplate(isolate);
}

// Takes an id from the map before there is a page. PageDestroyed() gives the id back, and the
// destructor sees that it runs, so an object that a factory abandons halfway leaves no entry
// behind.
ContentsObjectImpl::ContentsObjectImpl(ContentsKind kind)
    : kind_(kind), id_(ContentsIdMap::Get().Add(this)) {}

// static
std::unique_ptr<ContentsObjectImpl> ContentsObjectImpl::MakeFromOptions(
    v8::Isolate* isolate,
    const ScriptDictionary& options,
    std::string* error) {
  // Each option has its default in the variable that receives it, so a missing key simply leaves
  // the default standing: throttling allowed, DevTools allowed, a plain window page.
  bool throttling = true;
  options.Get(kThrottlingOptionKey, &throttling);
  ContentsKind kind = ContentsKind::kWindow;
  std::string kind_name;
  if (options.Get(kKindOptionKey, &kind_name)) {
    if (std::optional<ContentsKind> named = KindFromOptionName(kind_name))
      kind = *named;
  }
  // Applied after the kind name, so it overrides it: {type: "browserView", offscreen: true} gives
  // an offscreen page. With {type: "webview", offscreen: true} the page is offscreen as well, and
  // the embedder check below does not apply to it.
  bool offscreen = false;
  if (options.Get(kOffscreenOptionKey, &offscreen) && offscreen)
    kind = ContentsKind::kOffscreen;
  v8::Local<v8::Value> embedder_value;
  ContentsObjectImpl* embedder = nullptr;
  if (options.Get(kEmbedderOptionKey, &embedder_value))
    embedder = WrappedNativeObjectFromWrapper<ContentsObjectImpl>(isolate, embedder_value);
  // A guest's page is made for its embedder's page: without one there is nothing to embed in.
  if (kind == ContentsKind::kWebView && (!embedder || !embedder->page())) {
    *error = std::string(kWebViewWithoutEmbedderError);
    // Returned before the object is constructed, so a refused guest takes no id and makes no page.
    return nullptr;
  }
  bool devtools_allowed = true;
  options.Get(kDevToolsOptionKey, &devtools_allowed);
  // A browser view starts hidden unless the options say show: true; the other kinds start shown.
  // The value reaches the page only in the default branch of the switch below, so offscreen pages
  // and guests ignore it.
  bool shown = kind != ContentsKind::kBrowserView;
  options.Get(kShowOptionKey, &shown);

  // The embedder link and the guest delegate have to be in place before InitWithPage(), which
  // reads the embedder to find the window that a guest starts in. Until this function returns, the
  // unique pointer cleans up everything that was made.
  auto object = std::unique_ptr<ContentsObjectImpl>(new ContentsObjectImpl(kind));
  object->throttling_ = throttling;
  object->devtools_allowed_ = devtools_allowed;
  if (embedder)
    object->embedder_ = embedder->GetWeakPtr();
  SessionContext* session = SessionFromOptions(options);

  content::PageContents::CreateParams params(session);
  OffscreenContentsView* offscreen_view = nullptr;
  switch (kind) {
    case ContentsKind::kOffscreen: {
      // Only a colour that parses to exactly 0 makes the view transparent. Without a private
      // colour the page counts as opaque white, and so the view is opaque.
      std::string color_text;
      const uint32_t color =
          ReadPrivateColor(options, &color_text) ? ParseHexColor(color_text) : kOpaqueWhite;
      offscreen_view = object->MakeOffscreenView(/*transparent=*/color == kTransparent);
      params.offscreen = true;
      break;
    }
    case ContentsKind::kWebView:
      // The delegate is made before the page because the creation parameters carry a weak pointer
      // to it. The object owns the delegate and keeps it until its own page has been deleted. The
      // embedder and its page were checked above, so both can be used here.
      params.guest_site = url::Url(kGuestSiteUrl);
      object->guest_delegate_ =
          std::make_unique<GuestContentsDelegate>(embedder->page(), object.get());
      params.guest_delegate = object->guest_delegate_->GetGuestDelegateWeakPtr();
      // A guest of an offscreen page is painted offscreen too, opaque, with the same paint event.
      if (embedder->IsOffscreen()) {
        offscreen_view = object->MakeOffscreenView(/*transparent=*/false);
        params.offscreen = true;
      }
      break;
    default:
      params.initially_hidden = !shown;
      break;
  }
  // The page owns its view from here on.
  params.view = offscreen_view;
  // The view had to exist first to go into the parameters, so it learns its page only after
  // creation. This comes before InitWithPage(), which starts the observers and delegates that may
  // ask for the view.
  std::unique_ptr<content::PageContents> page = content::PageContents::Create(params);
  if (offscreen_view)
    offscreen_view->AttachOffscreenPageContents(page.get());
  object->InitWithPage(std::move(page), session, options);
  return object;
}

// static
ContentsObjectImpl::Created ContentsObjectImpl::CreateFromOptions(v8::Isolate* isolate,
                                                                  const ScriptDictionary& options,
                                                                  std::string* error) {
  std::unique_ptr<ContentsObjectImpl> object = MakeFromOptions(isolate, options, error);
  if (!object)
    return {};
  // Until the wrapper exists the unique pointer owns the object, so a failed wrapper deletes it
  // together with its page, and the result is empty while `error` stays as it was. After release()
  // the object lives by its pinned wrapper and goes through Destroy(). The initialiser runs last
  // because it calls script, which needs the wrapper.
  v8::Local<v8::Object> wrapper = object->BindNewWrapper(isolate);
  if (wrapper.IsEmpty())
    return {};
  ContentsObjectImpl* raw = object.release();
  raw->RunScriptInitializer();
  return {wrapper, raw};
}

// static
ContentsObjectImpl::Created ContentsObjectImpl::CreateWithKind(
    v8::Isolate* isolate,
    std::unique_ptr<content::PageContents> page,
    ContentsKind kind) {
  // For a page that the engine has already made, such as one from window.open(). The session is
  // read from the page, and the options are empty. Web settings that PageContentsCreated() put on
  // the page before are kept, because InitWithPage() makes settings only for a page that has none.
  auto object = std::unique_ptr<ContentsObjectImpl>(new ContentsObjectImpl(kind));
  auto* session = static_cast<SessionContext*>(page->GetBrowserContext());
  object->InitWithPage(std::move(page), session, ScriptDictionary(isolate));
  v8::Local<v8::Object> wrapper = object->BindNewWrapper(isolate);
  if (wrapper.IsEmpty())
    return {};
  ContentsObjectImpl* raw = object.release();
  raw->RunScriptInitializer();
  return {wrapper, raw};
}

// static
ContentsObjectImpl::Created ContentsObjectImpl::FromOrCreate(v8::Isolate* isolate,
                                                             content::PageContents* page) {
  // One page keeps one object: a page that is already linked gets its existing object back, with a
  // new wrapper if the old one is gone, and the initialiser is not run again. If no wrapper can be
  // made the object pointer is null too, so callers can test either member.
  v8::EscapableHandleScope handle_scope(isolate);
  if (ContentsObjectImpl* existing = FromPage(page)) {
    v8::Local<v8::Object> wrapper = existing->GetWrapper();
    if (wrapper.IsEmpty())
      wrapper = existing->BindNewWrapper(isolate);
    return {handle_scope.Escape(wrapper), wrapper.IsEmpty() ? nullptr : existing};
  }
  // Adopted pages have one of two kinds. A background page gets a DevTools host that inspects it
  // without owning it; a remote page gets none, so `devtools_` stays null and code that uses it
  // has to check.
  const ContentsKind kind = extensions::GetViewType(page) == extensions::ViewType::kBackgroundPage
                                ? ContentsKind::kBackgroundPage
                                : ContentsKind::kRemote;
  auto object = std::unique_ptr<ContentsObjectImpl>(new ContentsObjectImpl(kind));
  // The page stays with its owner. If the wrapper fails further down, deleting the object here
  // leaves the page alive, and the destructor takes the object's delegate link off it.
  object->InitAdopted(isolate, page);
  // A background page's wrapper was made (and pinned) during its construction.
  v8::Local<v8::Object> wrapper = object->GetWrapper();
  if (wrapper.IsEmpty())
    wrapper = object->BindNewWrapper(isolate);
  if (wrapper.IsEmpty())
    return {};
  ContentsObjectImpl* raw = object.release();
  raw->RunScriptInitializer();
  return {handle_scope.Escape(wrapper), raw};
}

// static
ContentsObjectImpl::Created ContentsObjectImpl::OptionsGetContentsObject(
    v8::Isolate* isolate,
    const ScriptDictionary& options,
    std::string* error) {
  // A window's options may name the contents object it is to show, through a private property. If
  // that object still has its page it is used as it is and its initialiser does not run a second
  // time; otherwise a new object is made from the same options.
  v8::Local<v8::Object> object = options.GetHandle();
  if (!object.IsEmpty()) {
    v8::Local<v8::Private> key =
        v8::Private::ForApi(isolate, v8_helpers::StringToV8(isolate, kContentsOptionPrivateKey));
    v8::Local<v8::Value> value;
    ContentsObjectImpl* existing = nullptr;
    if (object->GetPrivate(isolate->GetCurrentContext(), key).ToLocal(&value))
      existing = WrappedNativeObjectFromWrapper<ContentsObjectImpl>(isolate, value);
    if (existing && existing->page()) {
      content::PageContents* page = existing->page();
      // The page may have its view already, made with the colour of its earlier settings. Merging
      // alone would not reach that view, so the merged colour is set on the page and the view
      // directly. Without a colour the view keeps what it has.
      if (PageWebSettings* settings = GetPageWebSettings(page)) {
        settings->Merge(options);
        page->SetPageBaseBackgroundColor(settings->background_color());
        content::WidgetHostView* view = page->GetMainWidgetHostView();
        if (view && settings->background_color())
          view->SetBackgroundColor(*settings->background_color());
      }
      return {value.As<v8::Object>(), existing};
    }
  }
  return CreateFromOptions(isolate, options, error);
}

// Sets up a page that this object is to own. The raw pointer is taken first because the DevTools
// host takes the unique one. Web settings must exist before the renderer preferences are
// synchronised and before the offscreen state is read. The links by which others find the object
// come last, when it is complete.
void ContentsObjectImpl::InitWithPage(std::unique_ptr<content::PageContents> page,
                                      SessionContext* session,
                                      const ScriptDictionary& options) {
  content::PageContents* raw_page = page.get();
  page_ = raw_page->GetWeakPtr();
  Observe(raw_page);
  const bool guest = kind_ == ContentsKind::kWebView;
  AttachDevToolsHost(
      std::make_unique<PageDevTools>(std::move(page), session ? session->prefs() : nullptr, guest),
      raw_page, session);
  FillRendererPreferences(raw_page);
  if (!GetPageWebSettings(raw_page))
    PageWebSettings::Create(raw_page, options);
  raw_page->SyncRendererPrefs();
  // AttachDevToolsHost() has already tried to read this, but the page may have had no settings at
  // that point. Now it has some for certain, and either they or the object itself can make the
  // page offscreen.
  offscreen_ = GetPageWebSettings(raw_page)->offscreen() || IsOffscreen();
  ContentsPermissionHelper::CreateForContents(raw_page);
  AttachZoom(raw_page, options);
  extensions::ExtensionPageContentsAttach(raw_page);
  AutofillDriverFactory::AutofillDriverFactoryInit(raw_page);
  if (session)
    SetUserAgent(session->UserAgent());
  // A guest joins its embedder's window at once, so popups, dialogs and full screen have a window
  // before anything calls SetOwnerWindow() for it. If the embedder has no window yet, the guest
  // has none either.
  if (kind_ == ContentsKind::kWebView && embedder() && embedder()->page()) {
    if (HostWindow* window = OwnerWindowRecord::FindOwnerWindow(embedder()->page()))
      AttachOwnerWindow(raw_page, window);
  }
  LinkToPage(raw_page);
}

// Sets up a page that someone else owns. A remote page does not get this object as its delegate,
// so for it the observer callbacks arrive but not the delegate's, such as close requests or
// dialogs. A background page gets both through its DevTools host. The options are empty, so no
// default zoom is set.
void ContentsObjectImpl::InitAdopted(v8::Isolate* isolate, content::PageContents* page) {
  page_ = page->GetWeakPtr();
  auto* session = static_cast<SessionContext*>(page->GetBrowserContext());
  if (kind_ == ContentsKind::kBackgroundPage) {
    // The extension layer keeps its background page for as long as it likes; nothing in script
    // may hold the wrapper, so the object keeps it itself (BindNewWrapper pins it).
    v8::HandleScope handle_scope(isolate);
    BindNewWrapper(isolate);
    // The extension layer owns the page: the host only inspects it.
    AttachDevToolsHost(std::make_unique<PageDevTools>(page, session ? session->prefs() : nullptr,
                                                      /*guest=*/false),
                       page, session);
  }
  Observe(page);
  extensions::ExtensionPageContentsAttach(page);
  session_ = session;
  if (session_)
    SetUserAgent(session_->UserAgent());
  LinkToPage(page);
  AttachZoom(page, ScriptDictionary(isolate));
}

// Makes the object the page's delegate and takes over the DevTools host, which was built either
// with the page itself or with a bare pointer to it. That choice decides whether deleting
// `devtools_` deletes the page. The destructor clears all three delegate links set here.
void ContentsObjectImpl::AttachDevToolsHost(std::unique_ptr<PageDevTools> devtools,
                                            content::PageContents* page,
                                            SessionContext* session) {
  session_ = session;
  page->SetDelegate(this);
  // TODO: the page's print manager.
  if (PageWebSettings* settings = GetPageWebSettings(page))
    offscreen_ = settings->offscreen();
  devtools_ = std::move(devtools);
  devtools_->SetViewDelegate(this);
  devtools_->SetHostDelegate(this);
}

// The zoom controller is found or made for the page, and the pointer here is dropped in the
// destructor before the page goes. The input observer feeds OnInputEvent(); it is added to the
// main widget, and the destructor has to take it off the same widget while the page still lives.
void ContentsObjectImpl::AttachZoom(content::PageContents* page, const ScriptDictionary& options) {
  zoom_controller_ = PageZoomController::GetOrCreateForPage(page);
  double factor = 0;
  if (options.Get(kZoomFactorOptionKey, &factor))
    zoom_controller_->SetDefaultZoomFactor(factor);
  if (content::WidgetHost* widget = page->GetMainWidgetHost())
    widget->AddInputEventObserver(this);
}

// Two links are set: the user data that FromPage() reads, and the one of the browser core. The
// first expires by itself with the weak pointer; the second is undone by PageDestroyed().
void ContentsObjectImpl::LinkToPage(content::PageContents* page) {
  page->SetUserData(&kContentsLinkKey, std::make_unique<ContentsLink>(GetWeakPtr()));
  // The browser process core finds the object through its own link.
  ContentsObjectAttach(page, this);
}

v8::Local<v8::Object> ContentsObjectImpl::BindNewWrapper(v8::Isolate* isolate) {
  // Makes the wrapper and pins it in one step, so no garbage collection can take it between the
  // two while the page lives. An empty result means V8 could not make the object, and callers
  // treat it as a failed creation.
  v8::EscapableHandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper;
  if (!CreateWrapper(isolate, GetClassTemplate(isolate)).ToLocal(&wrapper))
    return {};
  PinWrapperWhilePageLives();
  return handle_scope.Escape(wrapper);
}

void ContentsObjectImpl::PinWrapperWhilePageLives() {
  // A live page keeps its object, and with it the listeners that follow the page: a page that
  // runs, loads and asks things of its embedder must not go silently when the script lets go of
  // the object. PageDestroyed() lets go of it again.
  if (page_gone_ || !CanEmit())
    return;
  // A persistent handle that is not made weak counts as a root for the garbage collector, so the
  // wrapper stays reachable even when no script variable holds it.
  v8::HandleScope handle_scope(isolate());
  pin_.Reset(isolate(), GetWrapper());
}

void ContentsObjectImpl::RunScriptInitializer() {
  if (!CanEmit())
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Local<v8::Context> context = WrapperContext();
  v8::Context::Scope context_scope(context);
  // Catches the initialiser's exception here, so it does not spread into the script that asked for
  // the object. When CanContinue() is false, execution is being terminated and there is nothing to
  // report, so that case returns as well.
  v8::TryCatch try_catch(isolate());
  CallScriptMethod(isolate(), GetWrapper(), kContentsInitMethodName, {});
  if (!try_catch.HasCaught() || !try_catch.CanContinue())
    return;
  // Construction stands whatever the initialiser did; its exception is the environment's
  // uncaught one, and only logged where there is no environment.
  if (node::GetCurrentEnvironment(context)) {
    node::FatalException(isolate(), try_catch);
    return;
  }
  v8::String::Utf8Value text(isolate(), try_catch.Exception());
  LOG(ERROR) << "the contents object's initialiser threw: " << (*text ? *text : "");
}

// static
ContentsObjectImpl* ContentsObjectImpl::FromPage(content::PageContents* page) {
  // Null covers three cases alike: no page, a page that was never linked, and a page whose object
  // has gone.
  if (!page)
    return nullptr;
  auto* link = static_cast<ContentsLink*>(page->GetUserData(&kContentsLinkKey));
  return link ? link->object() : nullptr;
}

// static
ContentsObjectImpl* ContentsObjectImpl::Lookup(int32_t id) {
  // PageDestroyed() takes the id out of the map, so an object whose page has gone is not found
  // here even while a script still holds its wrapper.
  return ContentsIdMap::Get().Find(id);
}

// static
std::vector<ContentsObjectImpl*> ContentsObjectImpl::ListAll() {
  return ContentsIdMap::Get().ListAll();
}

// static
void ContentsObjectImpl::Destroy(ContentsObjectImpl* object) {
  // From the object's own teardown (a will-destroy listener calling destroy() again): the
  // destructor that runs already is the only one.
  if (object->being_destroyed_)
    return;
  // Deletion is normally posted, because callers such as CloseContents() run inside callbacks of
  // the very page that would be deleted. After shutdown, or for a guest, it happens before this
  // function returns, so the caller must not use the object afterwards. An object without a
  // wrapper is not deleted on either path.
  LifecycleController* lifecycle = LifecycleControllerGet();
  const bool now =
      (lifecycle && lifecycle->is_shut_down()) || object->kind_ == ContentsKind::kWebView;
  if (now) {
    if (object->CanEmit())
      delete object;
    return;
  }
  // Two calls in a row post two tasks: the first deletes the object, which ends its weak pointers,
  // and the second then does nothing. Until the task runs the object goes on working and emitting.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     // Runs only while the object lives: the weak pointer is the receiver.
                     [](ContentsObjectImpl* object) {
                       if (object->CanEmit())
                         delete object;
                     },
                     object->GetWeakPtr()));
}

// The order matters throughout. The flag comes first, so listeners that call destroy() again are
// turned away. Registrations with the window and the widget are undone while both can still be
// reached. The will-destroy event goes out while the page and the weak pointers are still valid,
// and the members that the page's end needs are released after the page.
ContentsObjectImpl::~ContentsObjectImpl() {
  being_destroyed_ = true;
  if (HostWindow* window = owner_window())
    window->RemoveContentsFlagSource(this);
  if (content::PageContents* contents = page()) {
    if (content::WidgetHost* widget = contents->GetMainWidgetHost())
      widget->RemoveInputEventObserver(this);
  }
  if (devtools_) {
    devtools_->SetViewDelegate(nullptr);
    devtools_->SetHostDelegate(nullptr);
    Emit(kWillDestroyEvent);
    // In these two cases someone else owns the page: the extension layer, or the embedder whose
    // frame the guest is attached to. The DevTools host lets go of the page so that deleting the
    // host does not delete it. As the page then lives on and reports no end of its own,
    // PageDestroyed() is called directly.
    if (kind_ == ContentsKind::kBackgroundPage || (kind_ == ContentsKind::kWebView && attached_)) {
      devtools_->ReleaseInspectedContents();
      PageDestroyed();
    }
  } else {
    // No DevTools host means an adopted remote page, or one that has gone already; in the second
    // case this call returns at once.
    PageDestroyed();
  }
  // A page that outlives the object (released above, or never owned) must not call it again.
  if (content::PageContents* contents = page(); contents && contents->GetDelegate() == this)
    contents->SetDelegate(nullptr);
  // From here on, answers still under way (permissions, posted deletions) find the object gone.
  // Listeners of the will-destroy event could still use weak pointers; those of a page that is
  // deleted just below no longer can.
  weak_factory_.InvalidateWeakPtrs();
  draggable_regions_.clear();
  zoom_controller_ = nullptr;
  // Deletes the page it owns; the page's destruction reaches PageContentsDestroyed().
  devtools_.reset();
  // These come after the page, because deleting it runs PageDestroyed(), which still uses the
  // guest delegate, the observer link and the pin.
  owner_window_.reset();
  pending_child_settings_.Reset();
  guest_delegate_.reset();
  script_dialog_manager_.reset();
  devtools_page_.Reset();
  Observe(nullptr);
  pin_.Reset();
}

// Reached from the page's own destruction and from the destructor; `page_gone_` lets the first
// call do the work. The id goes first, so a listener of the destroyed event that looks the object
// up no longer finds it.
void ContentsObjectImpl::PageDestroyed() {
  if (page_gone_)
    return;
  page_gone_ = true;
  ContentsIdMap::Get().Remove(id_);
  if (content::PageContents* page = page_.get())
    ContentsObjectDetach(page, this);
  if (!CanEmit())
    return;
  v8::HandleScope handle_scope(isolate());
  // Script calls on the wrapper now report a destroyed object; the native object may live on
  // until its teardown.
  GetWrapper()->SetAlignedPointerInInternalField(0, nullptr);
  if (guest_delegate_)
    guest_delegate_->StopFollowingEmbedderZoom();
  // No more page callbacks from here on. The event still goes out although the wrapper's internal
  // field is now null, because Emit() works with the wrapper handle and not with that field; a
  // listener that calls one of the object's methods gets the destroyed error.
  Observe(nullptr);
  Emit(kDestroyedEvent);
  // Its page gone, the object lives only as long as the script holds it; a background page's
  // object lives as long as the extension layer keeps it.
  if (kind_ != ContentsKind::kBackgroundPage)
    pin_.Reset();
}

void ContentsObjectImpl::AttachToFrame(content::PageContents* embedder_page, int frame_routing_id) {
  // Everything is checked before the page is moved, so a wrong frame id or an object that is no
  // guest leaves the guest where it was.
  content::PageContents* contents = page();
  if (!guest_delegate_ || !contents ||
      !GuestContentsDelegate::FindEmbedderFrame(embedder_page, frame_routing_id)) {
    return;
  }
  // From the DevTools host the first time, from the earlier embedder after that.
  std::unique_ptr<content::PageContents> owned;
  if (content::PageContents* outer = contents->GetOuterPageContents())
    owned = outer->DetachInnerPageContents(contents);
  else if (devtools_)
    owned = devtools_->PassInspectedContents();
  if (!owned)
    return;
  // Set only once the embedder owns the page: the teardown then leaves the page to it.
  attached_ = true;
  owned = guest_delegate_->AttachGuestToFrame(embedder_page, frame_routing_id, std::move(owned));
  // The embedder's frame must have taken the page. A page handed back here would be deleted at the
  // end of the function while `attached_` says that the embedder holds it.
  CHECK(!owned);
}

content::FrameHost* ContentsObjectImpl::MainFrame() const {
  content::PageContents* contents = page();
  return contents ? contents->GetPrimaryMainFrame() : nullptr;
}

// -1 stands for a page that is gone, has no main frame or has no renderer process.
int ContentsObjectImpl::MainFrameProcessId() const {
  content::FrameHost* frame = MainFrame();
  return frame && frame->GetProcess() ? frame->GetProcess()->GetID() : -1;
}

// Page settings.

bool ContentsObjectImpl::SetUserAgent(const std::string& user_agent) {
  // The text ends up in a request header, so it is checked even when there is no page. False
  // therefore means a text that no header may carry, and the page keeps its earlier agent; true
  // with no page means there was nothing to set. An empty text goes through without client hint
  // metadata.
  content::PageContents* contents = page();
  if (!net::IsValidHeaderValue(user_agent))
    return false;
  if (!contents)
    return true;
  content::UserAgentOverride override = content::UserAgentOverride::UserAgentOnly(user_agent);
  // An override without a record of its own would send no client hints at all.
  if (!user_agent.empty())
    override.ua_metadata_override = UserAgentMetadataGet();
  contents->SetUserAgentOverride(std::move(override), /*override_in_new_tabs=*/false);
  return true;
}

// The value is stored first: the window reads it when it recomputes its flag, and
// PrepareFrameView() applies it to frames made later, so setting it before the page has a view is
// not lost. The two widget calls take opposite senses: with false, the widget keeps rendering
// while hidden and the scheduler does not throttle.
void ContentsObjectImpl::SetThrottling(bool allowed) {
  throttling_ = allowed;
  if (HostWindow* window = owner_window())
    window->RecomputeContentsFlag();
  content::PageContents* contents = page();
  if (!contents || !contents->GetPrimaryMainFrame() || !contents->GetMainWidgetHostView())
    return;
  content::WidgetHost* widget = contents->GetMainWidgetHost();
  if (!widget)
    return;
  widget->SetKeepRenderingWhileHidden(!allowed);
  widget->SetSchedulerThrottling(allowed);
  // A page that may no longer be throttled must render again now, not when it is next shown.
  if (widget->is_hidden())
    widget->WasShown();
}

void ContentsObjectImpl::Close(const std::optional<ScriptDictionary>& options) {
  content::PageContents* contents = page();
  if (!contents)
    return;
  bool wait_for_before_unload = false;
  if (options)
    options->Get(kWaitForBeforeUnloadKey, &wait_for_before_unload);
  // Only with the option and with handlers to run does the page decide. In all other cases
  // CloseContents() follows directly, so the handlers are not asked and the object is destroyed
  // unless it is a guest.
  if (wait_for_before_unload && contents->NeedToFireBeforeUnloadOrUnload()) {
    // The application closes for the user: the page's handlers may ask the user to stay.
    PageViewUpdate();
    contents->ClosePage();
    return;
  }
  CloseContents(contents);
}

// Marks the main frame as used by the user. Browsers let a page show its before-unload question
// only after a user's action, and a close() from the application would not count as one by itself.
void ContentsObjectImpl::PageViewUpdate() {
  if (content::FrameHost* main_frame = MainFrame())
    main_frame->NotifyUserActivation();
}

std::optional<ContentsObject::SuggestionPopupPlacement> ContentsObjectImpl::PlaceSuggestionPopup(
    const gfx::RectF& element_bounds) const {
  // The bounds start in the coordinates of the element's own view and are moved outwards. A
  // guest's element at (10, 20) with a view offset of (200, 70) lands at (210, 90) in the
  // embedder. A page shown by one of the window's page views is moved by that view's origin: (10,
  // 20) in a view at (0, 40) becomes (10, 60).
  HostWindow* window = owner_window();
  if (!window)
    return std::nullopt;
  SuggestionPopupPlacement placement{element_bounds, offscreen_, window};
  if (kind_ == ContentsKind::kWebView && embedder()) {
    placement.offscreen = placement.offscreen || embedder()->offscreen_;
    // The element's bounds are in the guest's view; the popup goes in its embedder's.
    const gfx::Point offset = GuestViewOffset(page(), embedder()->page());
    placement.bounds = OffsetRect(placement.bounds, offset);
  }
  content::PageContents* contents = page();
  for (ToolkitPageView* page_view : window->page_views()) {
    if (contents && page_view->page_contents() == contents)
      placement.bounds = OffsetRect(placement.bounds, page_view->GetPageViewBounds().origin());
  }
  // TODO: the embedder's view as the popup's parent view, with the popup's view.
  return placement;
}

const ScriptDialogWebSettings* ContentsObjectImpl::GetDialogWebSettings() const {
  // The result points to a member that the next call fills again, so it shows the settings as they
  // were at the latest call and must not be kept longer than the object. Null means that the page
  // has no settings record.
  const PageWebSettings* settings = GetPageWebSettings(page());
  if (!settings)
    return nullptr;
  dialog_web_settings_.disable_dialogs = settings->disable_dialogs();
  dialog_web_settings_.safe_dialogs = settings->safe_dialogs();
  dialog_web_settings_.suppression_message = settings->GetDialogSuppressionMessage();
  // An offscreen page has no window of its own on screen to hold its dialogs.
  dialog_web_settings_.detached_dialogs = settings->offscreen();
  return &dialog_web_settings_;
}

HostWindow* ContentsObjectImpl::owner_window() const {
  return owner_window_.get();
}

void ContentsObjectImpl::SetOwnerWindow(HostWindow* window) {
  // An adopted remote page has no inspected page: the window goes to the page itself.
  content::PageContents* target = devtools_ ? devtools_->GetInspectedContents() : page();
  if (target)
    AttachOwnerWindow(target, window);
}

void ContentsObjectImpl::AttachOwnerWindow(content::PageContents* target, HostWindow* window) {
  // The old window is left before the pointer to it is overwritten, or it would keep counting this
  // object among its sources. Setting the same window twice is harmless, since the object is
  // removed and added again. The record on the page lets code that has only the page find the
  // window, so it is set and removed together with the member.
  if (HostWindow* old_window = owner_window())
    old_window->RemoveContentsFlagSource(this);
  if (window) {
    owner_window_ = window->GetWeakPtr();
    HostWindow::AttachWindowUserData(target, window->GetWeakPtr());
    window->AddContentsFlagSource(this);
  } else {
    owner_window_.reset();
    target->RemoveUserData(&OwnerWindowRecord::kOwnerWindowKey);
  }
  if (OffscreenContentsView* view = OffscreenViewGet())
    view->SetObservedHostWindow(window);
}

void ContentsObjectImpl::SetPendingChildSettings(const ScriptDictionary& settings) {
  // Replaces settings kept by an earlier call. PageContentsCreated() takes them for the next page
  // that this one opens and clears them, so one call serves one child.
  pending_child_settings_.Reset(isolate(), settings.GetHandle());
}

void ContentsObjectImpl::PrepareFrameView(content::FrameHost* frame) {
  // Runs for each new frame through RenderFrameCreated(), and from AddNewContents() for a main
  // frame that may have been made before the object began to observe its page.
  content::PageContents* contents = page();
  if (!frame || !contents)
    return;
  content::WidgetHostView* view = contents->GetMainWidgetHostView();
  content::WidgetHost* widget = contents->GetMainWidgetHost();
  if (view && widget) {
    if (const PageWebSettings* settings = GetPageWebSettings(contents)) {
      // Views and guests show what lies under them unless the application gives a colour.
      const bool see_through =
          kind_ == ContentsKind::kBrowserView || kind_ == ContentsKind::kWebView;
      // A colour in the settings wins for every kind. Without one, a browser view or a guest gets
      // 0 and lets the content below show, while a window page gets 0xFFFFFFFF.
      const uint32_t color =
          settings->background_color().value_or(see_through ? kTransparent : kOpaqueWhite);
      contents->SetPageBaseBackgroundColor(color);
      // An offscreen view made its transparency its own at construction; only a colour of the
      // settings replaces it.
      if (!contents->create_params().view || settings->background_color())
        view->SetBackgroundColor(color);
    }
    // The scheduler is touched only to switch its throttling off; a page that may be throttled
    // keeps the widget's own setting. SetThrottling() is the place that can switch it on again.
    if (!throttling_)
      widget->SetSchedulerThrottling(false);
    widget->SetKeepRenderingWhileHidden(!throttling_);
  }
  // Every frame's object reaches its renderer, with a view or without one.
  if (FrameObject* frame_object = FrameObject::FromFrameHost(frame))
    frame_object->ConnectRenderer();
}

// Full screen.

bool ContentsObjectImpl::IsWindowFullscreen() const {
  HostWindow* window = owner_window();
  if (!window)
    return false;
  return window->IsWindowFullscreen() || html_fullscreen_;
}

void ContentsObjectImpl::RequestFullscreen(content::FrameHost* frame,
                                           const content::FullscreenOptions& options) {
  // A null frame gives no page and then no helper, so the early return also covers the uses of
  // `frame` below. The answer carries the frame's id rather than its pointer, because the frame
  // may be gone by the time the user has decided.
  content::PageContents* frame_page = frame ? frame->GetPageContents() : nullptr;
  ContentsPermissionHelper* helper = ContentsPermissionHelper::FromContents(frame_page);
  if (!helper)
    return;
  // Weakly bound: the answer may come after the object went.
  helper->AskFullscreenPermission(
      frame, base::BindOnce(&ContentsObjectImpl::EnterFullscreenGranted, GetWeakPtr(),
                            frame->GetGlobalId(), options));
}

void ContentsObjectImpl::EnterFullscreenGranted(content::GlobalFrameId frame_id,
                                                const content::FullscreenOptions& options,
                                                bool granted) {
  // The window, the frame and the page's state are all looked at again, since any of them can have
  // changed while the permission was open. A page that is in full screen or on its way there by
  // now is left alone.
  if (!granted || !owner_window())
    return;
  content::FrameHost* frame = content::FrameFromGlobalId(frame_id);
  if (!frame)
    return;
  content::PageContents* frame_page = frame->GetPageContents();
  if (IsFullscreenForTabOrPending(frame_page))
    return;
  // The transition type is set before the switch, so while the window changes over,
  // IsFullscreenForTabOrPending() can tell this page's request from a switch by the user. The weak
  // copy of the window outlives the object, which a listener may delete inside
  // SetHtmlFullscreen().
  base::WeakPtr<HostWindow> window = owner_window_;
  window->SetFullscreenTransitionType(FullscreenTransitionType::kHtml);
  exclusive_access_.EnterFullscreen(frame, options);
  base::WeakPtr<ContentsObjectImpl> weak = GetWeakPtr();
  SetHtmlFullscreen(true);
  // A window already in full screen (or kept out of it) did not switch: the mark must not pass to
  // a later switch that the page did not ask for.
  if (window && window->fullscreen_transition_state() == FullscreenTransitionState::kNone)
    window->SetFullscreenTransitionType(FullscreenTransitionType::kNone);
  if (!weak)
    return;
  // The window did not change, so nothing else tells the page that it is in full screen now.
  if (native_fullscreen_ && frame_page)
    frame_page->SynchronizeVisualProperties();
}

void ContentsObjectImpl::EnterFullscreenModeForTab(content::FrameHost* requesting_frame,
                                                   const content::FullscreenOptions& options) {
  RequestFullscreen(requesting_frame, options);
}

void ContentsObjectImpl::ExitFullscreenModeForTab(content::PageContents* source) {
  ExitFullscreen();
}

bool ContentsObjectImpl::IsFullscreenForTabOrPending(const content::PageContents* source) {
  // `source` is not looked at: the answer is for this object's own state and window. Without a
  // window only the stored flag counts.
  HostWindow* window = owner_window();
  if (!window || html_fullscreen_)
    return html_fullscreen_;
  // The window is switching into the full screen this page asked for.
  return window->fullscreen_transition_state() != FullscreenTransitionState::kNone &&
         window->fullscreen_transition_type() == FullscreenTransitionType::kHtml;
}

// Pointer and keyboard lock, media access. A page without a permission helper (an adopted
// one) gets the engine's refusals. The answers are bound weakly to the object, which may go
// before the helper answers; a page that still lives is then refused rather than left waiting.

void ContentsObjectImpl::RequestPointerLock(content::PageContents* source,
                                            bool user_gesture,
                                            bool last_unlocked_by_target) {
  ContentsPermissionHelper* helper = ContentsPermissionHelper::FromContents(source);
  if (!helper) {
    PageContentsDelegate::RequestPointerLock(source, user_gesture, last_unlocked_by_target);
    return;
  }
  helper->AskPointerLockPermission(
      user_gesture, last_unlocked_by_target,
      [object = GetWeakPtr()](content::PageContents* page, bool user_gesture,
                              bool last_unlocked_by_target, bool allowed) {
        // A grant that arrives after the object has gone is turned into a refusal, since the state
        // that would hold the lock went with it.
        if (allowed && object) {
          object->exclusive_access_.LockPointer(page, user_gesture, last_unlocked_by_target);
          return;
        }
        page->GotResponseToPointerLockRequest(content::PointerLockResult::kPermissionDenied);
      });
}

void ContentsObjectImpl::RequestKeyboardLock(content::PageContents* source, bool esc_key_locked) {
  ContentsPermissionHelper* helper = ContentsPermissionHelper::FromContents(source);
  if (!helper) {
    PageContentsDelegate::RequestKeyboardLock(source, esc_key_locked);
    return;
  }
  helper->AskKeyboardLockPermission(
      esc_key_locked,
      [object = GetWeakPtr()](content::PageContents* page, bool esc_key_locked, bool allowed) {
        if (allowed && object) {
          object->exclusive_access_.LockKeyboard(page, esc_key_locked);
          return;
        }
        page->GotResponseToKeyboardLockRequest(false);
      });
}

bool ContentsObjectImpl::CheckMediaAccessPermission(content::FrameHost* frame,
                                                    const url::Origin& security_origin,
                                                    content::MediaStreamType type) {
  // Answers at once from what the helper knows, unlike RequestMediaAccessPermission(), which may
  // ask and answer later. The helper takes a URL, so the origin is converted through its text
  // form.
  ContentsPermissionHelper* helper =
      ContentsPermissionHelper::FromContents(frame ? frame->GetPageContents() : nullptr);
  if (!helper)
    return PageContentsDelegate::CheckMediaAccessPermission(frame, security_origin, type);
  return helper->CheckMediaAccess(url::Url(security_origin.Serialize()), type);
}

void ContentsObjectImpl::RequestMediaAccessPermission(content::PageContents* source,
                                                      const content::MediaStreamRequest& request,
                                                      content::MediaResponseCallback callback) {
  ContentsPermissionHelper* helper = ContentsPermissionHelper::FromContents(source);
  if (!helper) {
    PageContentsDelegate::RequestMediaAccessPermission(source, request, std::move(callback));
    return;
  }
  // The helper holds its own copies and answers only while the request's frame lives.
  helper->AskMediaAccessPermission(request, std::move(callback));
}

void ContentsObjectImpl::RunFileChooser(content::FrameHost* frame,
                                        std::shared_ptr<content::FileSelectListener> listener,
                                        const content::FileChooserParams& params) {
  FileChooserRun(frame, std::move(listener), params, session_ ? session_->prefs() : nullptr);
}

void ContentsObjectImpl::EnumerateDirectory(content::PageContents* source,
                                            std::shared_ptr<content::FileSelectListener> listener,
                                            const base::FilePath& directory_path) {
  FileChooserEnumerate(source, std::move(listener), directory_path);
}

// Keys.

content::KeyboardEventProcessingResult ContentsObjectImpl::PreHandleKeyboardEvent(
    content::PageContents* source,
    const content::NativeWebKeyboardEvent& event) {
  using Type = content::WebInputEvent::Type;
  // The user's Escape out of full screen or a lock is the window's, never the page's. The object
  // may be gone once the page has left full screen.
  if (exclusive_access_.HandleUserKeyEvent(event))
    return content::KeyboardEventProcessingResult::kHandled;
  // Other key events, such as the character event after a key-down, pass straight to the page
  // without a before-input-event.
  if (event.event.type != Type::kRawKeyDown && event.event.type != Type::kKeyUp)
    return content::KeyboardEventProcessingResult::kNotHandled;
  if (!CanEmit())
    return content::KeyboardEventProcessingResult::kNotHandled;
  // Listeners see a raw key-down as the key-down the page would get.
  content::WebKeyboardEvent copy = event.event;
  // The copy is changed and the engine's event is not, so the page still receives the raw key-down
  // if no listener prevents it.
  if (copy.type == Type::kRawKeyDown)
    copy.type = Type::kKeyDown;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  const bool prevented = EmitValues(kBeforeInputEvent, {KeyboardEventToScript(isolate(), copy)});
  return prevented ? content::KeyboardEventProcessingResult::kHandled
                   : content::KeyboardEventProcessingResult::kNotHandled;
}

bool ContentsObjectImpl::HandleKeyboardEvent(content::PageContents* source,
                                             const content::NativeWebKeyboardEvent& event) {
  // A guest's keys belong to the page that embeds it, never to a window of the guest's own.
  if (kind_ == ContentsKind::kWebView) {
    // Guests within guests pass the key up one level at a time until an object that is no guest
    // handles it. `source` stays the innermost guest's page, so it is that page's setting for menu
    // shortcuts that decides below, together with the outer object's window. With the embedder
    // gone the key counts as unhandled.
    ContentsObjectImpl* embedder = embedder_.get();
    return embedder && embedder->HandleKeyboardEvent(source, event);
  }
  PageWebSettings* settings = GetPageWebSettings(source);
  if (settings && settings->ignore_menu_shortcuts())
    return false;
  HostWindow* window = owner_window();
  if (!window)
    return false;
  window->HandleKeyboardEvent(source, event);
  return true;
}

namespace {

// The selection of a find reply as {x, y, width, height}.
v8::Local<v8::Object> RectToScript(v8::Isolate* isolate, const gfx::Rect& rect) {
  // Needs a handle scope and an entered context from the caller. Creating a data property on a
  // fresh plain object does not run script, so a failure here would be a broken state and Check()
  // stops on it.
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  const std::pair<const char*, int> entries[] = {
      {"x", rect.x()}, {"y", rect.y()}, {"width", rect.width()}, {"height", rect.height()}};
  for (const auto& [key, value] : entries) {
    object
        ->CreateDataProperty(context, v8::String::NewFromUtf8(isolate, key).ToLocalChecked(),
                             v8::Integer::New(isolate, value))
        .Check();
  }
  return object;
}

}  // namespace

void ContentsObjectImpl::FindReply(content::PageContents* source,
                                   int request_id,
                                   int number_of_matches,
                                   const gfx::Rect& selection_rect,
                                   int active_match_ordinal,
                                   bool final_update) {
  // Interim replies would show counts that the final one corrects.
  if (!final_update || !CanEmit())
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  // The final-update entry is a constant true, because interim replies have returned above;
  // listeners get one event for each completed find request.
  EmitWithDictionary(
      kFoundInPageEvent,
      {{kFindRequestIdKey, v8::Integer::New(isolate(), request_id)},
       {kFindMatchesKey, v8::Integer::New(isolate(), number_of_matches)},
       {kFindSelectionAreaKey, RectToScript(isolate(), selection_rect)},
       {kFindActiveMatchOrdinalKey, v8::Integer::New(isolate(), active_match_ordinal)},
       {kFindFinalUpdateKey, v8::Boolean::New(isolate(), true)}});
}

void ContentsObjectImpl::ExitFullscreen() {
  if (!owner_window())
    return;
  // The page's hold on full screen is released first, then the window and the events follow. The
  // page is read again after SetHtmlFullscreen(), as its listeners may have closed it. If the
  // window was in full screen by itself its size does not change, and the frames have to be told
  // explicitly.
  content::PageContents* contents = page();
  exclusive_access_.ExitFullscreen(contents);
  base::WeakPtr<ContentsObjectImpl> weak = GetWeakPtr();
  SetHtmlFullscreen(false);
  if (weak && native_fullscreen_ && (contents = page()))
    contents->SynchronizeVisualProperties();
}

void ContentsObjectImpl::SetHtmlFullscreen(bool fullscreen) {
  // A second entry (a guest of a page already in full screen, say) would find the window in the
  // full screen the page itself asked for and take it for the window's own.
  if (fullscreen && html_fullscreen_)
    return;
  // Tells the page's full screen from the window's own. If the user has put the window in full
  // screen and the page then asks for it, `native_fullscreen_` is set, the window is not touched,
  // and the page's exit leaves the window as it was. If the window was not in full screen, it is
  // switched on entry and switched back on exit.
  HostWindow* window = owner_window();
  if (fullscreen && window && window->IsWindowFullscreen()) {
    native_fullscreen_ = true;
    UpdateHtmlFullscreen(true);
    return;
  }
  if (!fullscreen && native_fullscreen_) {
    // The window was in full screen before the page asked: it stays.
    UpdateHtmlFullscreen(false);
    return;
  }
  // With this setting the page fills its window but the window itself does not change; flags and
  // events follow as usual.
  PageWebSettings* settings = GetPageWebSettings(page());
  const bool keeps_window = settings && settings->fullscreen_keeps_window();
  // Re-read: a listener may have closed the window.
  if (!keeps_window && (window = owner_window()))
    window->SetWindowFullscreen(fullscreen);
  // Before the events: a listener may destroy the object.
  native_fullscreen_ = false;
  UpdateHtmlFullscreen(fullscreen);
}

void ContentsObjectImpl::UpdateHtmlFullscreen(bool fullscreen) {
  // The flag is changed before anyone else is called, and this early return ends the mutual calls:
  // a guest that leaves tells its embedder, the embedder tells all its guests, and the first guest
  // finds its flag already false and stops here.
  if (html_fullscreen_ == fullscreen)
    return;
  html_fullscreen_ = fullscreen;
  base::WeakPtr<ContentsObjectImpl> weak = GetWeakPtr();
  content::PageContents* contents = page();
  // However it ends (the page, the embedder, a guest), full screen is held by the page no longer.
  if (!fullscreen)
    exclusive_access_.ExitFullscreen(contents);
  // The page's frames learn the change (and a pending request its outcome).
  if (contents)
    contents->SynchronizeVisualProperties();
  // The embedder is told before this object's own event, so a listener of the guest's event finds
  // the whole chain changed. Its listeners may destroy this object, hence the check after it and
  // after each later step that runs script.
  if (ContentsObjectImpl* embedder_object = embedder())
    embedder_object->SetHtmlFullscreen(fullscreen);
  if (!weak)
    return;
  Emit(fullscreen ? kEnterHtmlFullScreenEvent : kLeaveHtmlFullScreenEvent);
  if (!weak)
    return;
  if (HostWindow* window = owner_window()) {
    if (fullscreen)
      window->NotifyPageFullscreenEntered();
    else
      window->NotifyPageFullscreenLeft();
  }
  if (fullscreen || !weak || kind_ == ContentsKind::kWebView)
    return;
  // An embedder that leaves takes its guests out with it.
  std::vector<int32_t> guest_ids;
  if (GuestContentsRegistry* registry = GetGuestContentsRegistry(contents)) {
    registry->ForEachGuestOfEmbedder(contents, [&guest_ids](content::PageContents* guest_page) {
      if (ContentsObjectImpl* guest = FromPage(guest_page))
        guest_ids.push_back(guest->id());
      return false;
    });
  }
  // By id: a listener may destroy a guest while another leaves.
  for (int32_t guest_id : guest_ids) {
    if (ContentsObjectImpl* guest = Lookup(guest_id))
      guest->SetHtmlFullscreen(false);
  }
}

// Emission.

bool ContentsObjectImpl::CanEmit() const {
  // The guard for all emission: false without an isolate or once the wrapper is gone. Its handle
  // scope covers only its own lookup, so callers open another before they create values.
  if (!isolate())
    return false;
  v8::HandleScope handle_scope(isolate());
  return !GetWrapper().IsEmpty();
}

v8::Local<v8::Context> ContentsObjectImpl::WrapperContext() const {
  // Valid only after CanEmit() has returned true, as an empty wrapper has no context to give.
  // Events are made in the context in which the wrapper was created, whichever one is current.
  return GetWrapper()->GetCreationContext().ToLocalChecked();
}

bool ContentsObjectImpl::EmitValues(std::string_view event_name,
                                    std::vector<v8::Local<v8::Value>> arguments) {
  // The caller has checked CanEmit(), opened a handle scope and entered the wrapper's context. The
  // result is true when a listener called preventDefault(); an event that could not be made counts
  // as not prevented. After the listeners have run only the local event is read and no member,
  // because one of them may have deleted this object.
  ScriptEvent event = CreateScriptEvent(isolate());
  if (event.IsEmpty())
    return false;
  EmitEventWithArguments(isolate(), GetWrapper(), event_name, event.wrapper, std::move(arguments));
  return event.native->default_prevented();
}

bool ContentsObjectImpl::EmitWithDictionary(
    std::string_view event_name,
    const std::vector<std::pair<std::string_view, v8::Local<v8::Value>>>& entries) {
  // The entries become one object, which is the event's only argument besides the event itself.
  // Values must be handles made in the caller's scope.
  ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate());
  for (const auto& [key, value] : entries)
    details.Set(key, value);
  return EmitValues(event_name, {details.GetHandle()});
}

bool ContentsObjectImpl::Emit(std::string_view event_name) {
  if (!CanEmit())
    return false;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  return EmitValues(event_name, {});
}

v8::Local<v8::Value> ContentsObjectImpl::DeviceDetailsToScript(const base::Value& details,
                                                               content::FrameHost* frame) {
  // A live frame cannot be held in a base::Value, so it is added after the conversion, and only to
  // details that are a dictionary. Lists and plain values come through unchanged.
  v8::Local<v8::Value> script_details = NativeValueToScript(isolate(), details);
  if (details.is_dict() && frame && script_details->IsObject()) {
    ScriptDictionary(isolate(), script_details.As<v8::Object>())
        .Set(kFrameKey, FrameObject::ToScript(isolate(), frame));
  }
  return script_details;
}

bool ContentsObjectImpl::EmitDeviceChooserEvent(std::string_view event_name,
                                                const base::Value& details,
                                                content::FrameHost* frame,
                                                ChooseDeviceCallback choose) {
  if (!CanEmit())
    return false;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  // The function given to the listener is not limited to one call, and each call reaches
  // RunChooseDevice(). True means that a listener prevented the default and so took over the
  // choice; on every early return `choose` has not been run.
  v8::Local<v8::Value> script_details = DeviceDetailsToScript(details, frame);
  v8::Local<v8::Function> callback = CreateScriptFunctionFromCallback(
      isolate(), base::BindRepeating(&RunChooseDevice, std::move(choose)), /*one_time=*/false);
  if (script_details.IsEmpty() || callback.IsEmpty())
    return false;
  return EmitValues(event_name, {script_details, callback});
}

bool ContentsObjectImpl::EmitWithScriptArguments(std::string_view event_name,
                                                 ScriptArgumentsBuilder make_arguments) {
  if (!CanEmit())
    return false;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  // The builder runs here, after the guard, so the handles it makes live in this scope and the
  // wrapper's context is current. For an object that cannot emit it does not run at all.
  return EmitValues(event_name, std::move(make_arguments).Run(isolate()));
}

void ContentsObjectImpl::EmitDeviceEvent(std::string_view event_name,
                                         const base::Value::Dict& details,
                                         content::FrameHost* frame) {
  if (!CanEmit())
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  v8::Local<v8::Value> script_details = DeviceDetailsToScript(base::Value(details.Clone()), frame);
  if (!script_details.IsEmpty())
    EmitValues(event_name, {script_details});
}

v8::Local<v8::Object> ContentsObjectImpl::GetScriptObject(v8::Isolate* isolate) {
  // An object on its way out hands out nothing, not even a wrapper that still exists. Without this
  // test, asking for it during teardown could bind a fresh wrapper to an object that is about to
  // be deleted.
  if (being_destroyed_ || page_gone_)
    return {};
  v8::Local<v8::Object> wrapper = GetWrapper();
  return wrapper.IsEmpty() ? BindNewWrapper(isolate) : wrapper;
}

bool ContentsObjectImpl::AllowsSubframeMessaging() const {
  PageWebSettings* settings = page() ? GetPageWebSettings(page()) : nullptr;
  return settings && settings->subframe_messaging();
}

void ContentsObjectImpl::SetLazyFrameGetter(v8::Local<v8::Object> target,
                                            std::string_view key,
                                            content::GlobalFrameId frame_id) {
  DefineLazyFrameProperty(isolate(), target, key, frame_id, /*enumerable=*/true);
}

bool ContentsObjectImpl::EmitNavigationEvent(std::string_view event_name,
                                             content::NavigationHandle* navigation) {
  // The same facts are given twice, as properties of the event object and as arguments after it,
  // so listeners can use either form. The process and routing ids appear only among the arguments,
  // the frame and the initiator only on the event.
  const bool is_main_frame = navigation->IsInMainFrame();
  content::FrameHost* frame = NavigationFrame(navigation);
  const content::GlobalFrameId frame_id = IdsOf(frame);
  const bool is_same_document = navigation->IsSameDocument();
  const url::Url& url = navigation->GetURL();
  if (!CanEmit())
    return false;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  ScriptEvent event = CreateScriptEvent(isolate());
  if (event.IsEmpty())
    return false;
  ScriptDictionary details(isolate(), event.wrapper);
  details.Set(kNavigationUrlKey, url.href());
  details.Set(kNavigationSameDocumentKey, is_same_document);
  details.Set(kNavigationMainFrameKey, is_main_frame);
  details.Set(kFrameKey, FrameObject::ToScript(isolate(), frame));
  // A navigation without an initiating frame, such as one started by the application, keeps the
  // default id here, so the property exists on the event in every case.
  content::GlobalFrameId initiator_id;
  if (navigation->GetInitiatorFrameId())
    initiator_id = *navigation->GetInitiatorFrameId();
  SetLazyFrameGetter(event.wrapper, kNavigationInitiatorKey, initiator_id);
  EmitEventWithArguments(
      isolate(), GetWrapper(), event_name, event.wrapper,
      {v8_helpers::ConvertToV8(isolate(), url.href()),
       v8::Boolean::New(isolate(), is_same_document), v8::Boolean::New(isolate(), is_main_frame),
       v8::Integer::New(isolate(), frame_id.process_id),
       v8::Integer::New(isolate(), frame_id.routing_id)});
  return event.native->default_prevented();
}

// ContentsObject (the page's frames' reports).

void ContentsObjectImpl::EmitFirstLayout(content::FrameHost* frame) {
  // A sub-frame's layout says nothing about whether the page can be shown.
  if (!frame || frame != MainFrame())
    return;
  Emit(kFirstLayoutEvent);
}

void ContentsObjectImpl::UpdateDraggableRegions(content::FrameHost* frame,
                                                std::vector<DraggableRegion> regions) {
  if (!frame)
    return;
  // A framed window is dragged by its frame: the page's regions would only hide its own clicks.
  HostWindow* window = owner_window();
  if (window && window->has_frame())
    return;
  // Regions are kept by frame tree node, so a new report of the same frame replaces the old one
  // whole. The host's id is stored with them to let RenderFrameDeleted() see whose report it is.
  // An empty report removes the entry, which leaves only frames with regions for IsDraggableAt()
  // to search.
  const int node_id = frame->GetFrameTreeNodeId();
  if (regions.empty())
    draggable_regions_.erase(node_id);
  else
    draggable_regions_[node_id] = {frame->GetGlobalId(), std::move(regions)};
}

namespace {

// Whether `point` is in the region that `regions` make: in list order, a draggable entry adds
// its rectangle, any other cuts it out.
bool RegionListContains(const std::vector<DraggableRegion>& regions, const gfx::Point& point) {
  // The last entry that contains the point decides. With a draggable bar (0, 0, 800, 40) followed
  // by a cut-out (700, 0, 100, 40), the point (100, 20) can be dragged and (750, 20) cannot. In
  // the reverse order the bar would cover the cut-out again.
  bool inside = false;
  for (const DraggableRegion& region : regions) {
    const gfx::Rect bounds(region.x, region.y, region.width, region.height);
    if (bounds.Contains(point))
      inside = region.draggable;
  }
  return inside;
}

}  // namespace

bool ContentsObjectImpl::IsDraggableAt(const gfx::Point& point) const {
  // One frame that has the point in its region is enough; a cut-out works only within its own
  // frame's list.
  for (const auto& [node_id, frame_regions] : draggable_regions_) {
    if (RegionListContains(frame_regions.regions, point))
      return true;
  }
  return false;
}

void ContentsObjectImpl::SetTemporaryZoom(double level) {
  if (zoom_controller_)
    zoom_controller_->SetTemporaryZoomLevel(level);
}

void ContentsObjectImpl::GetZoomLevel(ZoomLevelReply reply) {
  // The reply runs in both cases, with level 0 when there is no zoom controller, so the asking
  // frame is not left waiting.
  std::move(reply).Run(zoom_controller_ ? zoom_controller_->GetPageZoomLevel() : 0);
}

// content::PageContentsObserver.

void ContentsObjectImpl::RenderFrameCreated(content::FrameHost* frame_host) {
  // Preparation is for every host, as a speculative one may become the shown one later. The event
  // is kept for active hosts, since a speculative host may be dropped without ever showing
  // anything.
  PrepareFrameView(frame_host);
  if (frame_host->IsSpeculative() ||
      frame_host->lifecycle_state() != content::FrameHost::LifecycleState::kActive) {
    return;
  }
  if (!CanEmit())
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  ScriptDictionary details = ScriptDictionary::CreateEmpty(isolate());
  SetLazyFrameGetter(details.GetHandle(), kFrameKey, frame_host->GetGlobalId());
  EmitValues(kFrameCreatedEvent, {details.GetHandle()});
}

void ContentsObjectImpl::RenderFrameDeleted(content::FrameHost* frame_host) {
  // When a frame changes hosts, the new host may have reported its regions before the old one is
  // deleted, and both share the node id. Comparing host ids keeps the new report. The frame object
  // follows the node in the same way and is marked disposed only if it still points at the deleted
  // host.
  auto regions = draggable_regions_.find(frame_host->GetFrameTreeNodeId());
  if (regions != draggable_regions_.end() &&
      regions->second.frame_host == frame_host->GetGlobalId())
    draggable_regions_.erase(regions);
  FrameObject* frame_object = FrameObject::FromFrameHost(frame_host);
  if (frame_object && frame_object->frame_host() == frame_host)
    frame_object->MarkDisposed();
}

void ContentsObjectImpl::RenderFrameHostChanged(content::FrameHost* old_host,
                                                content::FrameHost* new_host) {
  // The page's main widget stays the same across its main frame's hosts: the widget input
  // observer has nothing to move.
  if (FrameObject* frame_object = FrameObject::FromFrameHost(new_host))
    frame_object->SwapFrameHost(new_host);
}

void ContentsObjectImpl::FrameDeleted(int frame_tree_node_id) {
  // Here the node itself is gone and not just one of its hosts, so the regions go without a
  // comparison and the frame object is detached for good.
  draggable_regions_.erase(frame_tree_node_id);
  if (FrameObject* frame_object = FrameObject::FromNodeId(frame_tree_node_id))
    frame_object->Detach();
}

void ContentsObjectImpl::RenderViewDeleted(int process_id) {
  Emit(kRenderViewDeletedEvent, process_id);
  // The page's view in that process was the current one when the main frame still lives there
  // or no main frame replaced it yet.
  content::FrameHost* main_frame = MainFrame();
  // With the main frame in process 7, the end of a view in process 4 gives only the first event;
  // the end of one in process 7 gives both.
  if (!main_frame || !main_frame->GetProcess() || main_frame->GetProcess()->GetID() == process_id)
    Emit(kCurrentRenderViewDeletedEvent, process_id);
}

void ContentsObjectImpl::PrimaryMainFrameRenderProcessGone(content::TerminationStatus status) {
  if (!CanEmit())
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  content::PageContents* contents = page();
  EmitWithDictionary(
      kRenderProcessGoneEvent,
      {{kGoneReasonKey, StatusCodeToText(isolate(), static_cast<int32_t>(status))},
       {kGoneExitCodeKey,
        v8::Integer::New(isolate(), contents ? contents->GetCrashedErrorCode() : 0)}});
}

void ContentsObjectImpl::DidStartNavigation(content::NavigationHandle* navigation) {
  // The result is dropped here and for redirects, so preventDefault() in a listener does not stop
  // the navigation.
  EmitNavigationEvent(kDidStartNavigationEvent, navigation);
}

void ContentsObjectImpl::DidRedirectNavigation(content::NavigationHandle* navigation) {
  EmitNavigationEvent(kDidRedirectNavigationEvent, navigation);
}

void ContentsObjectImpl::ReadyToCommitNavigation(content::NavigationHandle* navigation) {
  HostWindow* window = owner_window();
  // Only a window's own page takes the focus, and only from a window the user is working in.
  if (window && window->widget() && window->widget()->IsActive() && navigation->IsInMainFrame() &&
      kind_ == ContentsKind::kWindow) {
    page()->SetInitialFocus();
  }
}

void ContentsObjectImpl::DidFinishNavigation(content::NavigationHandle* navigation) {
  if (HostWindow* window = owner_window())
    window->NotifyCaptionAreaChanged();
  // A navigation that ends without a commit, for example because it became a download, leaves the
  // current document in place and sends none of the events below.
  if (!navigation->HasCommitted())
    return;
  EmitFinishedNavigation(navigation);
  // Going back or forward returns to an entry that has its title already, so the title is reported
  // from here and listeners need not wait for a new title to be set.
  content::NavigationEntry* entry = navigation->GetNavigationEntry();
  if (entry && (entry->GetTransitionType() & kForwardBackTransitionBit))
    EmitTitle(entry);
}

void ContentsObjectImpl::EmitFinishedNavigation(content::NavigationHandle* navigation) {
  // A committed navigation ends in one of three ways: an error page, a move within the document,
  // or a new document. The first returns early, so no navigate event and no load-commit follows a
  // failure.
  const bool is_main_frame = navigation->IsInMainFrame();
  const content::GlobalFrameId frame_id = IdsOf(navigation->GetFrameHost());
  const std::string url = navigation->GetURL().href();
  if (navigation->IsErrorPage()) {
    const int code = navigation->GetNetErrorCode();
    const std::string description = net::ErrorToShortString(code);
    Emit(kDidFailProvisionalLoadEvent, code, description, url, is_main_frame, frame_id.process_id,
         frame_id.routing_id);
    // An aborted load, as when another navigation replaces it, stops at the provisional event. Any
    // other code also gives a process warning and did-fail-load with the same arguments.
    if (code != net::ERR_ABORTED) {
      if (CanEmit()) {
        v8::HandleScope handle_scope(isolate());
        v8::Context::Scope context_scope(WrapperContext());
        EmitProcessWarningInCurrentEnvironment(std::string(kFailedLoadWarningPrefix) + url +
                                                   std::string(kFailedLoadWarningInfix) +
                                                   description,
                                               std::string(kFailedLoadWarningType));
      }
      Emit(kDidFailLoadEvent, code, description, url, is_main_frame, frame_id.process_id,
           frame_id.routing_id);
    }
    return;
  }
  if (navigation->IsSameDocument()) {
    Emit(kDidNavigateInPageEvent, url, is_main_frame, frame_id.process_id, frame_id.routing_id);
  } else {
    // -1 and an empty text stay when the document came without response headers. The frame event
    // goes out for every frame, and for the main frame did-navigate follows it.
    int status_code = -1;
    std::string status_text;
    if (const content::ResponseHead* head = navigation->GetResponseHeaders()) {
      status_code = head->http_status;
      status_text = head->status_text;
    }
    Emit(kDidFrameNavigateEvent, url, status_code, status_text, is_main_frame, frame_id.process_id,
         frame_id.routing_id);
    if (is_main_frame)
      Emit(kDidNavigateEvent, url, status_code, status_text);
  }
  // Sent after the navigate events, for guests only, and both for new documents and for moves
  // within one.
  if (kind_ == ContentsKind::kWebView)
    Emit(kLoadCommitEvent, url, is_main_frame);
}

void ContentsObjectImpl::NavigationEntryCommitted(const content::LoadCommittedDetails& details) {
  const std::string url = details.entry ? details.entry->GetURL().href() : std::string();
  Emit(kEntryCommittedEvent, url, details.is_same_document, details.did_replace_entry);
}

void ContentsObjectImpl::TitleWasSet(content::NavigationEntry* entry) {
  EmitTitle(entry);
}

void ContentsObjectImpl::EmitTitle(content::NavigationEntry* entry) {
  std::string title;
  bool explicit_title = true;
  if (!entry) {
    content::PageContents* contents = page();
    title = contents ? base::UTF16ToUTF8(contents->GetTitle()) : std::string();
  } else if (entry->GetURL().SchemeIsFile() && entry->GetTitle().empty()) {
    title = entry->GetURL().ExtractFileName();
    explicit_title = false;
  } else {
    title = base::UTF16ToUTF8(entry->GetTitle());
  }
  // The native observers hear of the title before the script does, and one of them may delete the
  // object, which is why the event depends on the weak pointer.
  base::WeakPtr<ContentsObjectImpl> weak = GetWeakPtr();
  for (ContentsObjectObserver& observer : observers_)
    observer.OnContentsTitleUpdated(title, explicit_title);
  if (weak)
    Emit(kPageTitleUpdatedEvent, title, explicit_title);
}

void ContentsObjectImpl::DidStartLoading() {
  Emit(kDidStartLoadingEvent);
}

void ContentsObjectImpl::DidStopLoading() {
  content::PageContents* contents = page();
  PageWebSettings* settings = GetPageWebSettings(contents);
  if (settings && settings->report_preferred_size())
    contents->EnablePreferredSizeMode();
  Emit(kDidStopLoadingEvent);
}

void ContentsObjectImpl::DOMContentLoaded(content::FrameHost* frame_host) {
  // The frame's own object reports first, and its listener may destroy this one. The page's event
  // follows only for a frame without a parent, so a page sends it for its main document and not
  // for its sub-frames.
  base::WeakPtr<ContentsObjectImpl> weak = GetWeakPtr();
  if (FrameObject* frame_object = FrameObject::FromFrameHost(frame_host))
    frame_object->EmitDocumentReady();
  if (weak && !frame_host->GetParent())
    Emit(kDomReadyEvent);
}

void ContentsObjectImpl::DidFinishLoad(content::FrameHost* frame_host,
                                       const url::Url& validated_url) {
  // What the events need is read before the first one goes out, as its listener may remove the
  // frame. The page is checked again before the second event.
  const bool is_main_frame = !frame_host->GetParent();
  const content::GlobalFrameId frame_id = frame_host->GetGlobalId();
  base::WeakPtr<ContentsObjectImpl> weak = GetWeakPtr();
  Emit(kDidFrameFinishLoadEvent, is_main_frame, frame_id.process_id, frame_id.routing_id);
  if (is_main_frame && weak && weak->page())
    weak->Emit(kDidFinishLoadEvent);
}

void ContentsObjectImpl::DidFailLoad(content::FrameHost* frame_host,
                                     const url::Url& validated_url,
                                     int error_code) {
  // The media layer took the document over: the frame's own load was aborted on purpose.
  content::PageContents* contents = page();
  if (error_code == net::ERR_ABORTED && contents &&
      content::IsSupportedMediaMimeType(contents->GetContentsMimeType())) {
    return;
  }
  const bool is_main_frame = !frame_host->GetParent();
  const content::GlobalFrameId frame_id = frame_host->GetGlobalId();
  // The description is empty because the engine passes only a code here; failed navigations get
  // their text in EmitFinishedNavigation().
  Emit(kDidFailLoadEvent, error_code, std::string(), validated_url.href(), is_main_frame,
       frame_id.process_id, frame_id.routing_id);
}

void ContentsObjectImpl::DidAcquireFullscreen(content::FrameHost* frame_host) {
  fullscreen_frame_ = frame_host->GetGlobalId();
}

void ContentsObjectImpl::OnBackgroundColorChanged() {
  content::PageContents* contents = page();
  const std::optional<uint32_t> color = contents ? contents->GetBackgroundColor() : std::nullopt;
  if (!color)
    return;
  // The view between the document's paints shows the colour the document is drawn on.
  if (content::WidgetHostView* view = contents->GetMainWidgetHostView())
    view->SetBackgroundColor(*color);
}

void ContentsObjectImpl::DidUpdateFaviconURL(content::FrameHost* frame_host,
                                             const std::vector<content::FaviconURL>& candidates) {
  // Keeps the first of each valid favicon address, in the document's order, and skips other icon
  // types. The candidates a.ico, a touch icon and a.ico again give just a.ico. The event is sent
  // even if nothing is left, with an empty list.
  std::vector<std::string> urls;
  std::set<std::string> seen;
  for (const content::FaviconURL& candidate : candidates) {
    if (candidate.icon_type != content::FaviconURL::IconType::kFavicon ||
        !candidate.icon_url.is_valid()) {
      continue;
    }
    if (seen.insert(candidate.icon_url.href()).second)
      urls.push_back(candidate.icon_url.href());
  }
  Emit(kFaviconUpdatedEvent, urls);
}

void ContentsObjectImpl::OnPageContentsFocused() {
  Emit(kFocusEvent);
}

void ContentsObjectImpl::OnPageContentsLostFocus() {
  Emit(kBlurEvent);
}

void ContentsObjectImpl::OnAudioStateChanged(bool audible) {
  if (!CanEmit())
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  ScriptEvent event = CreateScriptEvent(isolate());
  if (event.IsEmpty())
    return;
  // The state rides on the event itself, not among the arguments.
  ScriptDictionary(isolate(), event.wrapper).Set(kAudibleEventKey, audible);
  EmitEventWithArguments(isolate(), GetWrapper(), kAudioStateChangedEvent, event.wrapper, {});
}

void ContentsObjectImpl::MediaStartedPlaying() {
  Emit(kMediaStartedPlayingEvent);
}

void ContentsObjectImpl::MediaStoppedPlaying() {
  Emit(kMediaPausedEvent);
}

void ContentsObjectImpl::DidChangeThemeColor() {
  content::PageContents* contents = page();
  if (!contents || !CanEmit())
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  // null tells listeners that the page has no theme colour now, for instance after a move to a
  // page that sets none.
  const std::optional<uint32_t> color = contents->GetThemeColor();
  EmitValues(kThemeColorEvent, {color ? v8_helpers::ConvertToV8(isolate(), ColorToHexText(*color))
                                      : v8::Local<v8::Value>(v8::Null(isolate()))});
}

void ContentsObjectImpl::PluginCrashed(const base::FilePath& plugin_path, int plugin_pid) {
  content::ContentPluginInfo info;
  std::u16string name;
  std::u16string version;
  // An unknown plugin still gives an event, with an empty name and version.
  if (content::GetPluginInfoByPath(plugin_path, &info)) {
    name = base::UTF8ToUTF16(info.name);
    version = info.version;
  }
  Emit(kPluginCrashedEvent, name, version);
}

void ContentsObjectImpl::PageContentsDestroyed() {
  PageDestroyed();
}

// content::PageContentsDelegate.

bool ContentsObjectImpl::DidAddMessageToConsole(content::PageContents* source,
                                                int level,
                                                const std::u16string& message,
                                                int line,
                                                const std::u16string& source_id) {
  // True, when a listener prevented the default, tells the engine that the message has been dealt
  // with.
  return Emit(kConsoleMessageEvent, level, message, line, source_id);
}

void ContentsObjectImpl::RunScriptDialog(content::PageContents* source,
                                         content::FrameHost* frame,
                                         content::mojom::DialogKind kind,
                                         const std::u16string& message,
                                         const std::u16string& default_prompt,
                                         DialogCallback callback) {
  // The manager is made with the first dialog and shared with RunBeforeUnloadDialog(), so state it
  // keeps spans all dialogs of the page. Without a frame the dialog gets an empty URL.
  if (!script_dialog_manager_)
    script_dialog_manager_ = std::make_unique<ScriptDialogManager>();
  script_dialog_manager_->ScriptDialogRun(frame ? frame->GetLastCommittedURL() : url::Url(), kind,
                                          message, GetDialogWebSettings(), GetOwnerWindow(),
                                          std::move(callback));
}

void ContentsObjectImpl::RunBeforeUnloadDialog(content::PageContents* source,
                                               content::FrameHost* frame,
                                               bool is_reload,
                                               DialogCallback callback) {
  if (!script_dialog_manager_)
    script_dialog_manager_ = std::make_unique<ScriptDialogManager>();
  script_dialog_manager_->ScriptDialogBeforeUnload(this, std::move(callback));
}

void ContentsObjectImpl::BeforeUnloadFired(content::PageContents* source,
                                           bool proceed,
                                           bool* proceed_to_fire_unload) {
  // For these kinds a page that wants to stay does stay. For guests, remote and background pages
  // the answer is overridden: `proceed` false still gives true. The event carries the page's real
  // answer in both cases.
  const bool passes_answer_on = kind_ == ContentsKind::kWindow ||
                                kind_ == ContentsKind::kBrowserView ||
                                kind_ == ContentsKind::kOffscreen;
  *proceed_to_fire_unload = passes_answer_on ? proceed : true;
  Emit(kBeforeUnloadFiredEvent, proceed);
}

void ContentsObjectImpl::CloseContents(content::PageContents* source) {
  // The script hears first, then popups are hidden, then the observers are told, and last the
  // object is destroyed. preventDefault() is not looked at, so a listener cannot hold the page
  // open here. A guest goes through all steps but the last.
  base::WeakPtr<ContentsObjectImpl> weak = GetWeakPtr();
  Emit(kCloseEvent);
  if (!weak)
    return;
  if (AutofillDriverFactory* autofill = AutofillDriverFactory::FromPage(page()))
    autofill->AutofillDriversHidePopups();
  for (ContentsObjectObserver& observer : observers_)
    observer.OnContentsClosed();
  if (weak && kind_ != ContentsKind::kWebView)
    Destroy(this);
}

void ContentsObjectImpl::OnInputEvent(const content::WebInputEvent& event) {
  // The listener's result is ignored: this event is for watching input, while before-input-event
  // can stop a key.
  if (!CanEmit())
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  EmitValues(kInputEventEvent, {InputEventToScript(isolate(), event)});
}

void ContentsObjectImpl::ActivateContents(content::PageContents* source) {
  for (ContentsObjectObserver& observer : observers_)
    observer.OnContentsActivationRequested();
}

void ContentsObjectImpl::SetContentsBounds(content::PageContents* source, const gfx::Rect& bounds) {
  if (!CanEmit())
    return;
  // The inner block closes the script scopes before the native observers run. A listener that
  // prevents the event keeps them from hearing of the request at all.
  base::WeakPtr<ContentsObjectImpl> weak = GetWeakPtr();
  bool prevented = false;
  {
    v8::HandleScope handle_scope(isolate());
    v8::Context::Scope context_scope(WrapperContext());
    prevented = EmitValues(kContentsBoundsUpdateEvent, {RectToScript(isolate(), bounds)});
  }
  if (!weak || prevented)
    return;
  for (ContentsObjectObserver& observer : observers_)
    observer.OnContentsBoundsRequested(bounds);
}

void ContentsObjectImpl::NotifyContentsObservers() {
  for (ContentsObjectObserver& observer : observers_)
    observer.OnDevToolsLaidOut();
}

void ContentsObjectImpl::UpdateTargetURL(content::PageContents* source, const url::Url& url) {
  Emit(kUpdateTargetUrlEvent, url.href());
}

bool ContentsObjectImpl::HandleContextMenu(content::FrameHost* frame,
                                           const content::ContextMenuParams& params) {
  if (CanEmit()) {
    v8::HandleScope handle_scope(isolate());
    v8::Context::Scope context_scope(WrapperContext());
    // The parameters are copied so that the frame given separately by the engine is the one the
    // script sees, without changing the caller's record.
    content::ContextMenuParams with_frame = params;
    with_frame.frame = frame;
    EmitValues(kContextMenuEvent, {ContextMenuParamsToScript(isolate(), with_frame)});
  }
  // The application shows its own menu, or none: never the engine's.
  return true;
}

void ContentsObjectImpl::ContentsZoomChange(bool zoom_in) {
  Emit(kZoomChangedEvent, std::string(zoom_in ? kZoomInText : kZoomOutText));
}

void ContentsObjectImpl::RendererUnresponsive(content::PageContents* source) {
  Emit(kUnresponsiveEvent);
}

void ContentsObjectImpl::RendererResponsive(content::PageContents* source) {
  Emit(kResponsiveEvent);
}

// PageDevToolsViewDelegate.

void ContentsObjectImpl::DevToolsOpened() {
  if (!CanEmit() || !devtools_)
    return;
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  // The front end is a page too and gets an object of its own, held by `devtools_page_` while
  // DevTools is open. The id sent to it is this object's, the inspected page's. Everything is set
  // up before the event goes out, so a listener can use the front end's object at once.
  content::PageContents* front_end = devtools_->GetFrontEndContents();
  if (front_end) {
    Created created = FromOrCreate(isolate(), front_end);
    if (!created.wrapper.IsEmpty())
      devtools_page_.Reset(isolate(), created.wrapper);
    devtools_->CallFrontEndMethod(kDevToolsApiObjectName, kSetInspectedIdMethodName,
                                  base::Value(id_));
    // A front end that has a window keeps it. One without a window takes the inspected page's, so
    // that it has an owner for its dialogs and popups.
    HostWindow* window = owner_window();
    if (window && !OwnerWindowRecord::FindOwnerWindow(front_end) && created.object)
      created.object->AttachOwnerWindow(front_end, window);
  }
  Emit(kDevToolsOpenedEvent);
}

void ContentsObjectImpl::DevToolsClosed() {
  // Let go of before the event, so a listener no longer finds the front end's object through this
  // one.
  devtools_page_.Reset();
  Emit(kDevToolsClosedEvent);
}

void ContentsObjectImpl::DevToolsFocused() {
  Emit(kDevToolsFocusedEvent);
}

// PageDevToolsHostDelegate.

void ContentsObjectImpl::DevToolsReloadPageRequested() {
  // Only passes the request on; nothing here reloads the page, so that is left to the listeners.
  Emit(kDevToolsReloadPageEvent);
}

}  // namespace brindlex

namespace v8_helpers {

// Lets a kind go to script as its name, so the numeric values stay internal.
v8::Local<v8::Value> Converter<brindlex::ContentsKind>::ToV8(v8::Isolate* isolate,
                                                             brindlex::ContentsKind kind) {
  return StringToV8(isolate, brindlex::ContentsKindName(kind));
}

}  // namespace v8_helpers
