// The contents object's part in new windows: the page's window.open() requests, the pages the
// engine makes for them, and the pages' open-URL requests (contents_object_impl.h).
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/supports_user_data.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "engine/v8/converter.h"
#include "src/api/contents_object_impl.h"
#include "src/bindings/context_menu_converter.h"
#include "src/bindings/network_record_converter.h"
#include "src/bindings/script_dictionary.h"
#include "src/services/page_web_settings.h"

namespace brindlex {

namespace {

// What a page that the engine made for a window.open() of another page was asked for; its user
// data from its creation until it is handed over.
struct PageContentsObserverInit : public base::SupportsUserData::Data {
  url::Url url;
  std::string frame_name;
  content::Referrer referrer;
  std::string features;
  // Empty: none.
  std::string post_body;
};

// The user-data key: its address.
const char kChildPageRecordKey = 0;

v8::Local<v8::Value> UrlToScript(v8::Isolate* isolate, const url::Url& url) {
  return v8_helpers::StringToV8(isolate, url.href());
}

v8::Local<v8::Value> DispositionToScript(v8::Isolate* isolate,
                                         ui::WindowOpenDisposition disposition) {
  return v8_helpers::StringToV8(isolate, OpenDispositionToName(static_cast<int32_t>(disposition)));
}

// The request's body as its text, or null without one.
}  // namespace

std::string_view OpenDispositionToName(int32_t disposition) {
  constexpr std::string_view kDefaultName = "other";
  static constexpr std::string_view kNames[] = {
      "current",         // current tab
      "current",         // singleton tab
      "foreground-tab",  // new foreground tab
      "background-tab",  // new background tab
      "new-window",      // new popup
      "new-window",      // new window
      "save-to-disk",    // save to disk
  };
  static_assert(kDefaultName.size() == 5 && kNames[0].size() == 7);
  if (disposition < 1 || disposition > static_cast<int32_t>(std::size(kNames)))
    return kDefaultName;
  return kNames[disposition - 1];
}

std::optional<bool> ContentsObjectImpl::GetNewWindowsDisabled() const {
  PageWebSettings* settings = page() ? GetPageWebSettings(page()) : nullptr;
  if (!settings)
    return std::nullopt;
  return settings->new_windows_disabled();
}

void ContentsObjectImpl::EmitNewWindowRequest(const url::Url& url,
                                              const std::string& frame_name,
                                              ui::WindowOpenDisposition disposition,
                                              const std::string& features,
                                              const content::Referrer& referrer,
                                              const std::string& post_body) {
  if (!CanEmit())
    return;
  v8::Isolate* isolate = this->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(WrapperContext());
  EmitValues(kOpenWindowEvent,
             {UrlToScript(isolate, url), v8_helpers::StringToV8(isolate, frame_name),
              DispositionToScript(isolate, disposition), v8_helpers::StringToV8(isolate, features),
              ReferrerToScript(isolate, referrer), PostDataToScript(isolate, post_body)});
}

bool ContentsObjectImpl::IsPageContentsCreationOverridden(
    content::PageContents* source,
    content::FrameHost* opener,
    const content::WindowOpenRequest& request) {
  if (!CanEmit())
    return false;
  v8::Isolate* isolate = this->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(WrapperContext());
  return EmitValues(
      kCreateWindowOverrideEvent,
      {UrlToScript(isolate, request.target_url),
       v8_helpers::StringToV8(isolate, request.frame_name),
       v8_helpers::StringToV8(isolate, request.features),
       DispositionToScript(isolate, request.disposition),
       ReferrerToScript(isolate, request.referrer), PostDataToScript(isolate, request.post_data)});
}

void ContentsObjectImpl::PageContentsCreated(content::PageContents* source,
                                             int opener_process_id,
                                             int opener_routing_id,
                                             const content::WindowOpenRequest& request,
                                             content::PageContents* new_contents) {
  auto* record =
      static_cast<PageContentsObserverInit*>(new_contents->GetUserData(&kChildPageRecordKey));
  if (!record) {
    auto made = std::make_unique<PageContentsObserverInit>();
    record = made.get();
    new_contents->SetUserData(&kChildPageRecordKey, std::move(made));
  }
  record->url = request.target_url;
  record->frame_name = request.frame_name;
  record->referrer = request.referrer;
  record->features = request.features;
  record->post_body = request.post_data;

  // The pending settings are used once, by this page, whatever becomes of it.
  // An object being torn down has no script object to read them in; the page then gets the
  // defaults when its own object is made.
  if (!CanEmit())
    return;
  v8::Isolate* isolate = this->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(WrapperContext());
  ScriptDictionary settings(isolate);
  if (!pending_child_settings_.IsEmpty()) {
    DictionaryFromValue(isolate, pending_child_settings_.Get(isolate), &settings);
    pending_child_settings_.Reset();
  }
  PageWebSettings::Create(new_contents, settings);
}

void ContentsObjectImpl::AddNewContents(content::PageContents* source,
                                        std::unique_ptr<content::PageContents> new_contents,
                                        const url::Url& target_url,
                                        ui::WindowOpenDisposition disposition,
                                        const gfx::Rect& initial_rect,
                                        bool user_gesture,
                                        bool* was_blocked) {
  // The object that the page's window.open() asked of: without its script object there is no
  // one to hand the page to, and the page goes with `new_contents`.
  if (!CanEmit())
    return;
  PageContentsObserverInit record;
  if (auto* kept =
          static_cast<PageContentsObserverInit*>(new_contents->GetUserData(&kChildPageRecordKey))) {
    record = std::move(*kept);
    new_contents->RemoveUserData(&kChildPageRecordKey);
  }
  v8::Isolate* isolate = this->isolate();
  v8::HandleScope handle_scope(isolate);
  v8::Context::Scope context_scope(WrapperContext());
  content::PageContents* page = new_contents.get();
  Created created = CreateWithKind(isolate, std::move(new_contents), ContentsKind::kWindow);
  if (!created.object)
    return;
  if (content::FrameHost* main_frame = page->GetPrimaryMainFrame())
    created.object->PrepareFrameView(main_frame);
  base::WeakPtr<ContentsObjectImpl> child = created.object->GetWeakPtr();
  const bool prevented = EmitValues(
      kDidCreateWindowEvent,
      {created.wrapper, DispositionToScript(isolate, disposition),
       v8::Boolean::New(isolate, user_gesture), v8::Integer::New(isolate, initial_rect.x()),
       v8::Integer::New(isolate, initial_rect.y()), v8::Integer::New(isolate, initial_rect.width()),
       v8::Integer::New(isolate, initial_rect.height()), UrlToScript(isolate, record.url),
       v8_helpers::StringToV8(isolate, record.frame_name),
       ReferrerToScript(isolate, record.referrer), v8_helpers::StringToV8(isolate, record.features),
       PostDataToScript(isolate, record.post_body)});
  if (prevented && child)
    Destroy(child.get());
}

content::PageContents* ContentsObjectImpl::OpenURLFromTab(content::PageContents* source,
                                                          const content::OpenURLParams& params) {
  if (params.disposition == ui::WindowOpenDisposition::kCurrentTab) {
    content::PageContents* contents = page();
    if (!contents)
      return nullptr;
    content::LoadURLParams load(params.url);
    load.referrer = params.referrer;
    load.transition_type = params.transition;
    load.frame_tree_node_id = params.frame_tree_node_id;
    load.extra_headers = params.extra_headers;
    load.post_data = params.post_data;
    load.is_renderer_initiated = params.is_renderer_initiated;
    load.initiator_frame_id = params.initiator_frame_id;
    // TODO: the redirect chain, once load parameters carry one.
    contents->GetController().LoadURLWithParams(load);
    return contents;
  }
  EmitNewWindowRequest(params.url, std::string(), params.disposition, std::string(),
                       params.referrer, params.post_data);
  return nullptr;
}

}  // namespace brindlex
