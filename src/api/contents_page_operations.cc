// The contents object's operations on its page: loading with options, the navigation history,
// the page-state queries, find in page, focus, zoom, audio, DevTools, capture and the renderer's
// memory figures.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/navigation_controller.h"
#include "engine/content/navigation_entry.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_contents_view.h"
#include "engine/content/page_transition.h"
#include "engine/content/page_zoom.h"
#include "engine/content/process_type.h"
#include "engine/content/render_process_host.h"
#include "engine/content/renderer_preferences.h"
#include "engine/content/widget_host.h"
#include "engine/content/widget_host_view.h"
#include "engine/net/http_headers.h"
#include "engine/net/net_errors.h"
#include "engine/ui/bitmap.h"
#include "engine/ui/image.h"
#include "engine/ui/view.h"
#include "engine/url/url.h"
#include "engine/v8/arguments.h"
#include "src/api/contents_object_impl.h"
#include "src/api/debugger_object.h"
#include "src/api/frame_capture_sink.h"
#include "src/api/frame_object.h"
#include "src/api/image_converter.h"
#include "src/api/script_session_impl.h"
#include "src/api/session_downloads.h"
#include "src/api/session_names.h"
#include "src/api/window_object.h"
#include "src/bindings/context_menu_converter.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/shared_script_function.h"
#include "src/bindings/value_converter.h"
#include "src/browser/process_metric.h"
#include "src/services/page_devtools.h"
#include "src/services/page_web_settings.h"
#include "src/services/page_zoom_controller.h"
#include "src/ui/host_window.h"
#include "src/ui/toolkit_delegate.h"

namespace brindlex {

namespace {

// A referrer given as a record ({ url, policy }) or as a plain URL text, which takes the
// engine's default policy.
bool ReadReferrer(v8::Isolate* isolate, v8::Local<v8::Value> value, content::Referrer* out) {
  // A string is taken as the URL form before the record reader is tried, so ScriptToReferrer sees
  // only values that are not strings.
  if (value->IsString()) {
    std::string text;
    if (!v8_helpers::ConvertFromV8(isolate, value, &text))
      return false;
    *out = content::Referrer{url::Url(text), 0};
    return true;
  }
  return ScriptToReferrer(isolate, value, out);
}

// The bytes of a post body: an array of { type: "rawData", bytes } entries, joined.
bool ReadPostData(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out) {
  // All or nothing: the first entry that cannot be read, has another type or has no byte view
  // makes the whole body fail, and out is written only after the last entry has passed. An empty
  // array succeeds with an empty body.
  if (!value->IsArray())
    return false;
  v8::Local<v8::Array> entries = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::string body;
  for (uint32_t i = 0; i < entries->Length(); ++i) {
    v8::Local<v8::Value> entry_value;
    ScriptDictionary entry(isolate);
    if (!entries->Get(context, i).ToLocal(&entry_value) ||
        !DictionaryFromValue(isolate, entry_value, &entry)) {
      return false;
    }
    std::string type;
    v8::Local<v8::Value> bytes;
    // The bytes must be a view such as a Uint8Array or a DataView; a bare ArrayBuffer is refused
    // because it is not an ArrayBufferView.
    if (!entry.Get(kPostDataTypeKey, &type) || type != kPostDataRawType ||
        !entry.Get(kPostDataBytesKey, &bytes) || !bytes->IsArrayBufferView()) {
      return false;
    }
    // ByteLength and CopyContents cover the view's own part of its buffer: a 3-byte view over a
    // 10-byte buffer adds 3 bytes. The chunk gets its full size first because the copy writes
    // straight into it. Entries holding "a=1" and "&b=2" join to the 7 bytes "a=1&b=2".
    v8::Local<v8::ArrayBufferView> view = bytes.As<v8::ArrayBufferView>();
    std::string chunk(view->ByteLength(), '\0');
    view->CopyContents(chunk.data(), chunk.size());
    body += chunk;
  }
  *out = std::move(body);
  return true;
}

}  // namespace

// Loading.

void ContentsObjectImpl::LoadUrl(v8::Isolate* isolate,
                                 const std::string& url_text,
                                 const ScriptDictionary& options) {
  // Failures take two routes. A URL that cannot be loaded, or a load refused because of a pending
  // history move, is reported as a load-failure event; a malformed option throws into the calling
  // script. The options are read before the page is looked up, so a bad one throws even when there
  // is no page.
  const url::Url url(url_text);
  if (!url.is_valid() || url_text.size() > url::kMaxURLChars) {
    EmitLoadFailure(net::ERR_INVALID_URL, url_text);
    return;
  }
  content::LoadURLParams params(url);
  ScriptErrorThrower thrower(isolate);
  v8::Local<v8::Value> value;
  if (options.Get(kLoadReferrerKey, &value) && !value->IsUndefined() &&
      !ReadReferrer(isolate, value, &params.referrer)) {
    return thrower.ThrowTypeError("httpReferrer must be a URL or a referrer record");
  }
  // The user agent is not part of the load's parameters: SetUserAgent applies it here, ahead of
  // the load, and override_user_agent below makes the load use it.
  std::string user_agent;
  if (options.Get(kLoadUserAgentKey, &user_agent) && !SetUserAgent(user_agent))
    return thrower.ThrowTypeError(kUserAgentError);
  std::string extra_headers;
  if (options.Get(kLoadExtraHeadersKey, &extra_headers)) {
    // Each line must be a header a request can carry: no line of the application's may smuggle
    // in another request line or a header the engine would not send.
    net::HttpRequestHeaders headers;
    // The parsed headers serve only as a check. What the load carries is the original text, moved
    // into the parameters once it has parsed.
    if (!headers.AddHeadersFromString(extra_headers))
      return thrower.ThrowTypeError("extraHeaders must be header lines separated by \\n");
    params.extra_headers = std::move(extra_headers);
  }
  if (options.Get(kLoadPostDataKey, &value) && !value->IsUndefined()) {
    if (!ReadPostData(isolate, value, &params.post_data))
      return thrower.ThrowTypeError(kPostDataError);
  }
  std::string base_url;
  if (options.Get(kLoadBaseUrlForDataUrlKey, &base_url))
    params.base_url_for_data_url = url::Url(base_url);

  content::PageContents* contents = page();
  if (!contents)
    return;
  // As if typed: the application's own load is not one of the page's navigations, which its
  // will-navigate listeners may veto.
  params.transition_type = content::kPageTransitionTyped | content::kPageTransitionFromAddressBar;
  params.override_user_agent = content::UserAgentOverrideOption::kTrue;
  content::NavigationController& controller = contents->GetController();
  // A move through the history is under way: the load would replace it half done.
  if (controller.GetPendingEntryIndex() >= 0) {
    EmitLoadFailure(net::ERR_FAILED, url_text);
    return;
  }
  // The weak pointer is taken while this object surely exists; after the load call not even a
  // member may be read until it has been tested. The page is tested apart, since the object can
  // outlive it.
  base::WeakPtr<ContentsObjectImpl> weak = GetWeakPtr();
  controller.DiscardNonCommittedEntries();
  controller.LoadURLWithParams(params);
  // The load's start can run script that destroys this object.
  if (!weak || !weak->page())
    return;
  // The frame is marked as if the user had acted in it, so features that the engine ties to a user
  // gesture are open to a page the application loads itself.
  if (content::FrameHost* frame = weak->MainFrame())
    frame->NotifyUserActivation();
}

void ContentsObjectImpl::DownloadUrl(v8_helpers::Arguments* args, const std::string& url) {
  StartScriptDownload(args, session_, page(), url);
}

void ContentsObjectImpl::EmitLoadFailure(int error_code, const std::string& url) {
  Emit(kDidFailLoadEvent, error_code, net::ErrorToShortString(error_code), url, true);
}

std::string ContentsObjectImpl::GetUrl() const {
  content::PageContents* contents = page();
  return contents ? contents->GetLastCommittedURL().href() : std::string();
}

std::u16string ContentsObjectImpl::GetTitle() const {
  content::PageContents* contents = page();
  return contents ? contents->GetTitle() : std::u16string();
}

bool ContentsObjectImpl::IsLoading() const {
  content::PageContents* contents = page();
  return contents && contents->IsLoading();
}

bool ContentsObjectImpl::IsLoadingMainFrame() const {
  content::PageContents* contents = page();
  // A page can be loading because of a subframe alone. The pending entry is what tells a
  // navigation of the page itself, so a page that is loading without one answers false here while
  // IsLoading answers true.
  return contents && contents->IsLoading() && contents->GetController().GetPendingEntry();
}

bool ContentsObjectImpl::IsWaitingForResponse() const {
  content::PageContents* contents = page();
  return contents && contents->IsWaitingForResponse();
}

void ContentsObjectImpl::Stop() {
  if (content::PageContents* contents = page())
    contents->Stop();
}

void ContentsObjectImpl::Reload() {
  // With check_for_repost the engine does not silently send a form again when the current page
  // came from a post.
  if (content::PageContents* contents = page())
    contents->GetController().Reload(content::ReloadType::kNormal, /*check_for_repost=*/true);
}

void ContentsObjectImpl::ReloadIgnoringCache() {
  if (content::PageContents* contents = page()) {
    contents->GetController().Reload(content::ReloadType::kBypassingCache,
                                     /*check_for_repost=*/true);
  }
}

// The navigation history.

bool ContentsObjectImpl::CanGoBack() const {
  return CanGoToOffset(-1);
}

void ContentsObjectImpl::GoBack() {
  GoToOffset(-1);
}

bool ContentsObjectImpl::CanGoForward() const {
  return CanGoToOffset(1);
}

void ContentsObjectImpl::GoForward() {
  GoToOffset(1);
}

bool ContentsObjectImpl::CanGoToOffset(int32_t offset) const {
  content::PageContents* contents = page();
  return contents && contents->GetController().CanGoToOffset(offset);
}

void ContentsObjectImpl::GoToOffset(int32_t offset) {
  // CanGoToOffset is false without a page, so page() can be used here without a test of its own.
  // GoBack and GoForward come through here with -1 and 1 and get the same guard.
  if (CanGoToOffset(offset))
    page()->GetController().GoToOffset(offset);
}

bool ContentsObjectImpl::CanGoToIndex(int32_t index) const {
  // With 3 entries the indexes 0 to 2 pass and -1 and 3 do not. Without a page the count is 0, so
  // no index passes; GoToIndex relies on that when it uses page() untested.
  return index >= 0 && index < GetEntryCount();
}

void ContentsObjectImpl::GoToIndex(int32_t index) {
  if (CanGoToIndex(index))
    page()->GetController().GoToIndex(index);
}

int32_t ContentsObjectImpl::GetActiveIndex() const {
  content::PageContents* contents = page();
  // -1 stands for no page, because 0 is the index of the first entry.
  return contents ? contents->GetController().GetCurrentEntryIndex() : -1;
}

void ContentsObjectImpl::ClearHistory() {
  content::PageContents* contents = page();
  // The controller is asked first, and the history stays as it is when it cannot be pruned at this
  // moment.
  if (contents && contents->GetController().CanPruneAllButLastCommitted())
    contents->GetController().PruneAllButLastCommitted();
}

int32_t ContentsObjectImpl::GetEntryCount() const {
  content::PageContents* contents = page();
  return contents ? contents->GetController().GetEntryCount() : 0;
}

v8::Local<v8::Value> ContentsObjectImpl::GetHistoryEntry(v8::Isolate* isolate,
                                                         int32_t index) const {
  content::PageContents* contents = page();
  // The index is handed over unchecked and the entry tested instead: script gets null both when
  // there is no page and when the controller has no entry at that index.
  content::NavigationEntry* entry =
      contents ? contents->GetController().GetEntryAtIndex(index) : nullptr;
  if (!entry)
    return v8::Null(isolate);
  ScriptDictionary record = ScriptDictionary::CreateEmpty(isolate);
  record.Set(kHistoryEntryUrlKey, entry->GetURL().href());
  record.Set(kHistoryEntryTitleKey, entry->GetTitleForDisplay());
  return record.GetHandle();
}

// The renderer.

bool ContentsObjectImpl::IsCrashed() const {
  content::PageContents* contents = page();
  return contents && contents->IsCrashed();
}

void ContentsObjectImpl::ForcefullyCrashRenderer() {
  content::FrameHost* frame = MainFrame();
  // This ends the main frame's whole renderer process, so other pages that share the process lose
  // their renderer too. Nothing happens without a frame or a process.
  if (content::RenderProcessHost* process = frame ? frame->GetProcess() : nullptr)
    process->Shutdown(content::kResultCodeKilled);
}

int32_t ContentsObjectImpl::GetOsProcessId() const {
  content::FrameHost* frame = MainFrame();
  content::RenderProcessHost* process = frame ? frame->GetProcess() : nullptr;
  // 0 stands for no process; GetProcessMemoryInfo takes 0 or less as its sign to give up.
  return process ? process->GetProcessId() : 0;
}

std::string ContentsObjectImpl::GetUserAgent() const {
  content::PageContents* contents = page();
  // This reads the override string alone and does not fall back to the engine's default user
  // agent.
  return contents ? contents->GetUserAgentOverride().ua_string_override : std::string();
}

// Audio.

void ContentsObjectImpl::SetAudioMuted(bool muted) {
  if (content::PageContents* contents = page())
    contents->SetAudioMuted(muted);
}

bool ContentsObjectImpl::IsAudioMuted() const {
  content::PageContents* contents = page();
  return contents && contents->IsAudioMuted();
}

bool ContentsObjectImpl::IsCurrentlyAudible() const {
  content::PageContents* contents = page();
  return contents && contents->IsCurrentlyAudible();
}

// Find in page.

int32_t ContentsObjectImpl::FindInPage(v8_helpers::Arguments* args) {
  std::u16string text;
  // An empty text is refused before a request number is taken, so a failed call uses up no number.
  if (!args->GetNext(&text) || text.empty()) {
    ScriptErrorThrower(args->isolate()).ThrowError(kFindEmptyTextError);
    return 0;
  }
  // The number is what lets script match later results to this call. It goes up for each accepted
  // call, also when there is no page to search: if one call returns 4, the next returns 5.
  const int32_t request_id = ++find_request_id_;
  content::FindOptions find_options;
  v8::Local<v8::Value> value;
  ScriptDictionary options(args->isolate());
  // The options are optional: without a record, find_options keeps the engine's own defaults.
  if (args->GetNext(&value) && DictionaryFromValue(args->isolate(), value, &options)) {
    options.Get(kFindForwardKey, &find_options.forward);
    options.Get(kFindMatchCaseKey, &find_options.match_case);
    options.Get(kFindNewSessionKey, &find_options.new_session);
  }
  if (content::PageContents* contents = page())
    contents->Find(request_id, text, find_options);
  return request_id;
}

void ContentsObjectImpl::StopFindInPage(content::StopFindAction action) {
  if (content::PageContents* contents = page())
    contents->StopFinding(action);
}

// Editing.

void ContentsObjectImpl::ExecuteEditCommand(content::mojom::EditCommand command,
                                            std::u16string text) {
  if (content::PageContents* contents = page())
    contents->ExecuteEditCommand(command, std::move(text));
}

void ContentsObjectImpl::AdjustSelection(v8_helpers::Arguments* args) {
  // Both offsets start at 0, so a call without an options record still reaches the page, as a move
  // of neither end.
  int32_t start = 0;
  int32_t end = 0;
  v8::Local<v8::Value> value;
  ScriptDictionary options(args->isolate());
  if (args->GetNext(&value) && DictionaryFromValue(args->isolate(), value, &options)) {
    options.Get(kAdjustSelectionStartKey, &start);
    options.Get(kAdjustSelectionEndKey, &end);
  }
  if (content::PageContents* contents = page())
    contents->AdjustSelection(start, end);
}

v8::Local<v8::Promise> ContentsObjectImpl::InsertText(v8::Isolate* isolate,
                                                      const std::u16string& text) {
  // The promise is resolved before it is returned, so it does not tell when, or whether, the page
  // took the text. Without a page the command is dropped and the promise resolves all the same.
  ExecuteEditCommand(content::mojom::EditCommand::kInsertText, text);
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  promise.Resolve();
  return handle;
}

// What the page belongs to and what it was given.

v8::Local<v8::Value> ContentsObjectImpl::GetOwnerWindowObject(v8::Isolate* isolate) const {
  // The way leads from the native window to its id, from the id to the script-side object and from
  // there to its wrapper. A window without a script object, or one whose wrapper is gone, gives
  // null.
  WindowObject* window = WindowObject::FromId(TrackedScriptObject::IdOf(owner_window()));
  v8::Local<v8::Object> wrapper = window ? window->GetWrapper() : v8::Local<v8::Object>();
  if (wrapper.IsEmpty())
    return v8::Null(isolate);
  return wrapper;
}

v8::Local<v8::Value> ContentsObjectImpl::GetLastWebPreferences(v8::Isolate* isolate) const {
  PageWebSettings* settings = GetPageWebSettings(page());
  if (!settings || !settings->last_applied())
    return v8::Null(isolate);
  // Script gets a conversion of a clone, so changing the returned object does not change the
  // settings that were applied.
  return NativeValueToScript(isolate, base::Value(settings->last_applied()->Clone()));
}

std::vector<std::string> ContentsObjectImpl::GetPreloadPaths() const {
  std::vector<std::string> paths;
  // The list holds at most one path: the preload of the page's settings, when it is not empty.
  if (PageWebSettings* settings = GetPageWebSettings(page());
      settings && !settings->preload().empty())
    paths.push_back(settings->preload());
  return paths;
}

// Dragging files out of the page.

void ContentsObjectImpl::StartDrag(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  v8::Local<v8::Value> value;
  ScriptDictionary item(isolate);
  if (!args->GetNext(&value) || !DictionaryFromValue(isolate, value, &item)) {
    args->ThrowError();
    return;
  }
  std::vector<base::FilePath> files;
  std::vector<std::string> texts;
  base::FilePath file;
  // The list is tried first, and the single file is read only when the list is missing or cannot
  // be converted. With both given and a readable list, the single file is ignored.
  if (item.Get(kDragFilesKey, &value) && FilePathListFromValue(isolate, value, &texts)) {
    for (std::string& text : texts)
      files.emplace_back(std::move(text));
  } else if (item.Get(kDragFileKey, &value) && FilePathFromValue(isolate, value, &file) &&
             !file.empty()) {
    files.push_back(file);
  }
  ScriptErrorThrower thrower(isolate);
  // The icon is checked before the files, so an item that lacks both is reported as lacking its
  // icon.
  if (!item.Get(kDragIconKey, &value) || value->IsUndefined())
    return thrower.ThrowError(kDragNoIconError);
  gfx::MultiScaleImage icon;
  if (!ScriptToImage(isolate, value, &icon) || icon.IsEmpty())
    return;
  if (files.empty())
    return thrower.ThrowError(kDragNoFileError);
  content::PageContents* contents = page();
  content::PageContentsView* view = contents ? contents->GetView() : nullptr;
  // The page's native view is passed as the source of the drag; without a page or a view it is
  // null.
  StartFileDrag(files, icon, view ? view->GetNativeView() : nullptr);
}

// Style sheets of the main frame's document.

v8::Local<v8::Value> ContentsObjectImpl::InsertCss(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  std::string css;
  if (!args->GetNext(&css)) {
    args->ThrowError();
    return v8::Undefined(isolate);
  }
  // As the preload's frame object reads it: "user" is the user's origin, anything else the
  // author's.
  content::mojom::CssOrigin origin = content::mojom::CssOrigin::kAuthor;
  v8::Local<v8::Value> value;
  ScriptDictionary options(isolate);
  std::string origin_name;
  if (args->GetNext(&value) && DictionaryFromValue(isolate, value, &options) &&
      options.Get(kCssOriginKey, &origin_name) && origin_name == kCssOriginUser) {
    origin = content::mojom::CssOrigin::kUser;
  }
  // The handle is taken now because the promise itself is moved into the callback below and cannot
  // be used here afterwards. From this point on failures reject the promise, while a missing style
  // text above throws.
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  content::FrameHost* frame = MainFrame();
  if (!frame) {
    promise.RejectWithMessage(kInsertCssNoFrameError);
    return handle;
  }
  // The frame answers with a key. An empty key means that nothing was inserted and rejects with
  // the same message as a missing frame; any other key is what script later passes to
  // RemoveInsertedCss.
  frame->InsertCss(css, origin,
                   base::BindOnce(
                       [](ScriptPromise promise, const std::string& key) {
                         if (key.empty())
                           promise.RejectWithMessage(kInsertCssNoFrameError);
                         else
                           promise.ResolveWith(key);
                       },
                       std::move(promise)));
  return handle;
}

v8::Local<v8::Promise> ContentsObjectImpl::RemoveInsertedCss(v8::Isolate* isolate,
                                                             const std::string& key) {
  // The removal is sent without waiting for an answer: the promise resolves at once, also when
  // there is no main frame.
  if (content::FrameHost* frame = MainFrame())
    frame->RemoveInsertedCss(key);
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  promise.Resolve();
  return handle;
}

// Focus.

void ContentsObjectImpl::Focus() {
  content::PageContents* contents = page();
  if (content::WidgetHostView* view = contents ? contents->GetMainWidgetHostView() : nullptr)
    view->Focus();
}

bool ContentsObjectImpl::IsFocused() const {
  content::PageContents* contents = page();
  content::WidgetHostView* view = contents ? contents->GetMainWidgetHostView() : nullptr;
  if (!view)
    return false;
  // A page in a window that is not shown has no focus the user could type into.
  if (kind_ != ContentsKind::kBackgroundPage) {
    // Only a window that exists and is hidden forces a false answer. Without an owner window, or
    // for a background page, the widget view alone decides.
    if (HostWindow* window = owner_window(); window && !window->IsHostWindowVisible())
      return false;
  }
  return view->HasFocus();
}

// Zoom.

void ContentsObjectImpl::SetZoomLevel(double level) {
  if (zoom_controller_)
    zoom_controller_->SetPageZoomLevel(level);
}

double ContentsObjectImpl::GetPageZoomLevel() const {
  return zoom_controller_ ? zoom_controller_->GetPageZoomLevel() : 0;
}

// The test is written as a negation so that NaN is refused too: it compares false with everything
// and would pass a plain "factor <= 0". A factor of 1 has the logarithm 0 and so gives level 0.
void ContentsObjectImpl::SetZoomFactor(v8::Isolate* isolate, double factor) {
  // The level is the factor's logarithm: no level stands for a factor of 0 or less.
  if (!(factor > 0))
    return ScriptErrorThrower(isolate).ThrowRangeError(kZoomFactorRangeError);
  SetZoomLevel(content::ZoomFactorToZoomLevel(factor));
}

double ContentsObjectImpl::GetZoomFactor() const {
  // Without a zoom controller the level is 0, so the factor comes out as 1, not 0.
  return content::ZoomLevelToZoomFactor(GetPageZoomLevel());
}

// DevTools.

void ContentsObjectImpl::OpenDevTools(v8_helpers::Arguments* args) {
  // The permission is needed to open DevTools, not to close them: CloseDevTools works even when it
  // is off.
  if (!devtools_ || !devtools_allowed_)
    return;
  std::string mode;
  bool activate = true;
  std::string title;
  // A page that no window of its own shows has nowhere to dock its DevTools.
  if (kind_ == ContentsKind::kBackgroundPage || kind_ == ContentsKind::kWebView ||
      !owner_window()) {
    mode = std::string(kDevToolsDetachedMode);
  }
  // args is null when ToggleDevTools or InspectElement calls this, which leaves the defaults in
  // force. The options are read after the detached mode was chosen, so a mode given by script
  // replaces it, and they are looked at only when the call has exactly one argument.
  if (args && args->Length() == 1) {
    ScriptDictionary options(args->isolate());
    v8::Local<v8::Value> value;
    if (args->GetNext(&value) && DictionaryFromValue(args->isolate(), value, &options)) {
      options.Get(kDevToolsModeKey, &mode);
      options.Get(kDevToolsActivateKey, &activate);
      options.Get(kDevToolsTitleKey, &title);
    }
  }
  // Dock state and title are set before the window is shown, so that it opens with them. The title
  // is set on each opening: without one in the options it becomes empty, replacing what
  // SetDevToolsTitle gave earlier.
  devtools_->SetDockState(std::move(mode));
  devtools_->SetDevToolsTitle(base::UTF8ToUTF16(title));
  devtools_->ShowDevTools(activate);
}

void ContentsObjectImpl::CloseDevTools() {
  if (devtools_)
    devtools_->CloseDevTools();
}

bool ContentsObjectImpl::IsDevToolsOpened() const {
  return devtools_ && devtools_->IsDevToolsShowing();
}

bool ContentsObjectImpl::IsDevToolsFocused() const {
  if (!IsDevToolsOpened())
    return false;
  // The front end is a page of its own, so the focus is asked of its widget view and not of the
  // inspected page's.
  content::PageContents* front_end = devtools_->GetFrontEndContents();
  content::WidgetHostView* view = front_end ? front_end->GetMainWidgetHostView() : nullptr;
  return view && view->HasFocus();
}

std::u16string ContentsObjectImpl::GetDevToolsTitle() const {
  return devtools_ ? devtools_->devtools_title() : std::u16string();
}

void ContentsObjectImpl::SetDevToolsTitle(const std::u16string& title) {
  if (devtools_)
    devtools_->SetDevToolsTitle(title);
}

void ContentsObjectImpl::ToggleDevTools() {
  if (!devtools_)
    return;
  // Closing goes straight to DevTools, while opening goes through OpenDevTools and so keeps its
  // permission check and its choice of dock mode.
  if (devtools_->IsDevToolsShowing())
    devtools_->CloseDevTools();
  else
    OpenDevTools(nullptr);
}

void ContentsObjectImpl::InspectElement(int32_t x, int32_t y) {
  if (!devtools_ || !devtools_allowed_)
    return;
  // The front end opens on the point; without an agent of the page to ask, it shows the page.
  if (!devtools_->GetFrontEndContents() || !devtools_->IsDevToolsShowing())
    OpenDevTools(nullptr);
}

// Capture.

v8::Local<v8::Promise> ContentsObjectImpl::CapturePage(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  gfx::Rect rect;
  v8::Local<v8::Value> value;
  // A missing or undefined rectangle means the whole page; any other value that cannot be read as
  // a rectangle rejects the promise.
  if (args->Length() >= 1 && args->GetNext(&value) && !value->IsUndefined() &&
      !ScriptToRect(isolate, value, &rect)) {
    promise.RejectWithMessage("rect must be a rectangle { x, y, width, height }");
    return handle;
  }
  content::PageContents* contents = page();
  content::WidgetHostView* view = contents ? contents->GetMainWidgetHostView() : nullptr;
  gfx::Rect bounds = view ? view->GetViewBounds() : gfx::Rect();
  // A page shown in a window or a view has the size of the toolkit view that shows it.
  if (views::View* shown = devtools_ ? devtools_->GetDevToolsView() : nullptr;
      view && bounds.IsEmpty() && shown) {
    bounds = gfx::Rect(shown->size());
  }
  // A page with nothing to show is not a failure: the promise resolves with an empty image.
  if (!view || bounds.width() <= 0 || bounds.height() <= 0) {
    promise.Resolve(ImageToScript(isolate, gfx::MultiScaleImage()));
    return handle;
  }
  // The area starts at 0,0 because the rectangle is relative to the page, not to the screen. It is
  // clipped to the page: in a page of 800 by 600, a rectangle at 700,500 of 200 by 200 leaves 100
  // by 100. An empty rectangle leaves the area whole.
  gfx::Rect area(bounds.size());
  if (!rect.IsEmpty())
    area = gfx::IntersectRects(area, rect);
  // What the model compositor draws: the document's background, else the page's own base.
  const uint32_t argb = contents->GetBackgroundColor().value_or(
      contents->GetPageBaseBackgroundColor().value_or(0xFFFFFFFFu));
  // The count goes up here and down in the task, so IsBeingCaptured is true in between. The size
  // and colour are fixed now and travel with the task, and later changes to the page do not reach
  // this capture.
  ++capturer_count_;
  // The copy completes from a task, as a surface copy does.
  base::SequencedTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](ScriptPromise promise, gfx::Size size, uint32_t argb,
                        base::WeakPtr<ContentsObjectImpl> weak) {
                       if (weak)
                         --weak->capturer_count_;
                       // The task runs outside any call from script, so it has to open its own
                       // handle scope and enter the promise's context before it makes V8 values.
                       // The promise resolves even when this object is gone; only the count is
                       // then left alone.
                       v8::Isolate* isolate = promise.isolate();
                       v8::HandleScope handle_scope(isolate);
                       v8::Context::Scope context_scope(promise.GetContext());
                       promise.Resolve(ImageToScript(
                           isolate, gfx::MultiScaleImage::CreateFrom1xBitmap(
                                        gfx::BitmapOfColor(size.width(), size.height(), argb))));
                     },
                     std::move(promise), area.size(), argb, GetWeakPtr()));
  return handle;
}

void ContentsObjectImpl::BeginFrameSubscription(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  bool only_dirty = false;
  v8::Local<v8::Value> function;
  base::RepeatingCallback<void(v8::Local<v8::Value>, v8::Local<v8::Value>)> subscriber;
  // The flag comes first when there are two arguments: with one argument the flag is skipped and
  // that argument must be the function. The subscription in force is not touched until all
  // arguments have been read, so a bad call leaves it running.
  if ((args->Length() > 1 && !args->GetNext(&only_dirty)) || !args->GetNext(&function) ||
      !FunctionToTwoValueCallback(isolate, function, &subscriber)) {
    args->ThrowError();
    return;
  }
  // The old subscription goes before the new one starts.
  frame_capture_sink_.reset();
  // The function is stored before the new sink is made, so that a frame from that sink finds the
  // new subscriber in place.
  frame_subscriber_ = std::move(subscriber);
  frame_capture_sink_ = std::make_unique<FrameCaptureSink>(
      page(), base::BindRepeating(&ContentsObjectImpl::OnSubscribedFrame, GetWeakPtr()),
      only_dirty);
}

void ContentsObjectImpl::OnSubscribedFrame(const gfx::MultiScaleImage& image,
                                           const gfx::Rect& rect) {
  // A frame can arrive when script can no longer be called or when the subscription has ended, and
  // is then dropped.
  if (!CanEmit() || !frame_subscriber_)
    return;
  // Frames come from the sink and not from a script call, so the handle scope and context are set
  // up here before the image and rectangle are converted.
  v8::HandleScope handle_scope(isolate());
  v8::Context::Scope context_scope(WrapperContext());
  frame_subscriber_.Run(ImageToScript(isolate(), image), RectToScript(isolate(), rect));
}

void ContentsObjectImpl::EndFrameSubscription() {
  // The sink goes first, so the source of frames is gone before the function they are handed to.
  frame_capture_sink_.reset();
  frame_subscriber_.Reset();
}

bool ContentsObjectImpl::IsBeingCaptured() const {
  // CapturePage raises this count until its task has run; the frame subscription methods above
  // leave it alone.
  return capturer_count_ > 0;
}

// Memory.

v8::Local<v8::Promise> ContentsObjectImpl::GetProcessMemoryInfo(v8::Isolate* isolate) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  const int32_t pid = GetOsProcessId();
  if (pid <= 0) {
    promise.RejectWithMessage(kMemoryDumpFailedError);
    return handle;
  }
  const ProcessMemoryFigures figures =
      ProcessMetric(content::kProcessTypeRenderer, ProcessHandle::Open(pid),
                    base::ProcessMetrics::CreateProcessMetrics(pid), std::string(), std::string())
          .ProcessMemoryInfo();
  // A working set of 0 is taken as a failed reading, for instance of a process that ended after
  // its id was read, and not as a real figure.
  if (figures.working_set == 0) {
    promise.RejectWithMessage(kMemoryDumpMissingError);
    return handle;
  }
  ScriptDictionary record = ScriptDictionary::CreateEmpty(isolate);
  // The figures are divided by 1024 and rounded down. A working set of 10240 and private bytes of
  // 4096 give 10 and 4, and the shared figure is their difference, 6. Private bytes can exceed the
  // working set when some are paged out; the shared figure is then 0, not a negative or wrapped
  // number.
  record.Set(kMemoryResidentSetKey, static_cast<double>(figures.working_set / 1024));
  record.Set(kMemoryPrivateKey, static_cast<double>(figures.private_bytes / 1024));
  record.Set(kMemorySharedKey,
             static_cast<double>(figures.working_set > figures.private_bytes
                                     ? (figures.working_set - figures.private_bytes) / 1024
                                     : 0));
  promise.Resolve(record.GetHandle());
  return handle;
}

// Settings of the page and its renderer.

void ContentsObjectImpl::SetIgnoreMenuShortcuts(bool ignore) {
  content::PageContents* contents = page();
  if (PageWebSettings* settings = contents ? GetPageWebSettings(contents) : nullptr)
    settings->set_ignore_menu_shortcuts(ignore);
}

void ContentsObjectImpl::SetWebRtcIpHandlingPolicy(const std::string& policy) {
  content::PageContents* contents = page();
  if (!contents)
    return;
  content::RendererPreferences* prefs = contents->GetMutableRendererPrefs();
  // An unchanged policy returns early, which spares a sync of the preferences to the renderer.
  if (prefs->webrtc_ip_handling_policy == policy)
    return;
  prefs->webrtc_ip_handling_policy = policy;
  contents->SyncRendererPrefs();
}

std::string ContentsObjectImpl::GetWebRtcIpHandlingPolicy() const {
  content::PageContents* contents = page();
  return contents ? contents->GetMutableRendererPrefs()->webrtc_ip_handling_policy : std::string();
}

void ContentsObjectImpl::SetWebRtcUdpPortRange(v8_helpers::Arguments* args) {
  ScriptErrorThrower thrower(args->isolate());
  v8::Local<v8::Value> value;
  ScriptDictionary range(args->isolate());
  uint32_t minimum = 0;
  uint32_t maximum = 0;
  if (!args->GetNext(&value) || !DictionaryFromValue(args->isolate(), value, &range) ||
      !range.Get(kPortRangeMinKey, &minimum) || !range.Get(kPortRangeMaxKey, &maximum)) {
    return thrower.ThrowError(kPortRangeMissingError);
  }
  // Both ends at 0 pass the checks, but a minimum of 0 with any other maximum does not: 0 to 100
  // is a bounds error, as is 60000 to 70000, while 5000 to 4000 passes here and fails the order
  // test below.
  if ((minimum == 0 && maximum != 0) || maximum > 65535)
    return thrower.ThrowError(kPortRangeBoundsError);
  if (maximum < minimum)
    return thrower.ThrowError(kPortRangeOrderError);
  // The page is looked up after the checks, so a bad range throws even when there is no page to
  // apply it to.
  content::PageContents* contents = page();
  if (!contents)
    return;
  content::RendererPreferences* prefs = contents->GetMutableRendererPrefs();
  if (prefs->webrtc_udp_min_port == minimum && prefs->webrtc_udp_max_port == maximum)
    return;
  // The casts lose nothing: the maximum is at most 65535 and the minimum is not above it. Moving
  // them ahead of the checks would let 65536 wrap to 0.
  prefs->webrtc_udp_min_port = static_cast<uint16_t>(minimum);
  prefs->webrtc_udp_max_port = static_cast<uint16_t>(maximum);
  contents->SyncRendererPrefs();
}

v8::Local<v8::Value> ContentsObjectImpl::GetWebRtcUdpPortRange(v8::Isolate* isolate) const {
  content::PageContents* contents = page();
  const content::RendererPreferences* prefs =
      contents ? contents->GetMutableRendererPrefs() : nullptr;
  // A record is returned in each case; without a page both ends are 0.
  ScriptDictionary range = ScriptDictionary::CreateEmpty(isolate);
  range.Set(kPortRangeMinKey, prefs ? prefs->webrtc_udp_min_port : 0);
  range.Set(kPortRangeMaxKey, prefs ? prefs->webrtc_udp_max_port : 0);
  return range.GetHandle();
}

// The pages around this one.

void ContentsObjectImpl::SetEmbedder(ContentsObjectImpl* embedder) {
  if (HostWindow* window = embedder->owner_window())
    AttachOwnerWindow(devtools_ ? devtools_->GetInspectedContents() : nullptr, window);
}

void ContentsObjectImpl::SetDevToolsContents(ContentsObjectImpl* front_end) {
  if (devtools_)
    devtools_->SetExternalFrontEnd(front_end->page());
}

void ContentsObjectImpl::AttachToIframe(ContentsObjectImpl* embedder, int32_t frame_routing_id) {
  // The guest's delegate emits the attach event.
  if (content::PageContents* embedder_page = embedder->page())
    AttachToFrame(embedder_page, frame_routing_id);
}

v8::Local<v8::Value> ContentsObjectImpl::GetSessionObject(v8::Isolate* isolate) const {
  if (!session_)
    return v8::Undefined(isolate);
  return v8_helpers::ConvertToV8(isolate, ScriptSessionImpl::ForContext(session_));
}

v8::Local<v8::Value> ContentsObjectImpl::GetDebugger(v8::Isolate* isolate) {
  // The debugger object is made on first use and kept, so script gets the same object each time. A
  // failed creation is not kept, and the next call tries again.
  if (debugger_.IsEmpty()) {
    v8::Local<v8::Object> debugger = DebuggerObject::Create(isolate, page());
    if (debugger.IsEmpty())
      return v8::Undefined(isolate);
    debugger_.Reset(isolate, debugger);
  }
  return debugger_.Get(isolate);
}

v8::Local<v8::Value> ContentsObjectImpl::GetHostContents(v8::Isolate* isolate) const {
  v8::Local<v8::Object> wrapper = embedder_ ? embedder_->GetWrapper() : v8::Local<v8::Object>();
  // Both arms are cast to v8::Value because the conditional operator needs one common type, and
  // null and an object have different handle types.
  return wrapper.IsEmpty() ? v8::Null(isolate).As<v8::Value>() : wrapper.As<v8::Value>();
}

v8::Local<v8::Value> ContentsObjectImpl::GetDevToolsContents(v8::Isolate* isolate) const {
  return devtools_page_.IsEmpty() ? v8::Null(isolate).As<v8::Value>()
                                  : devtools_page_.Get(isolate).As<v8::Value>();
}

v8::Local<v8::Value> ContentsObjectImpl::GetOpenerFrame(v8::Isolate* isolate) const {
  content::PageContents* contents = page();
  return FrameObject::ToScript(isolate, contents ? contents->GetOpener() : nullptr);
}

}  // namespace brindlex
