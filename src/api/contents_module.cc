/*
 * Builds the script class of contents objects, with functions to look up the live ones, and puts
 * them on a module's exports. The initialiser asks for the cached class template, which takes
 * ConstructContents as its constructor and BuildContentsPrototype to fill in the members. It then
 * hands the finished class to a built-in script that adds the members made of the native ones. The
 * free functions in between adapt script calls to ContentsObjectImpl: they read the arguments,
 * throw or reject when these are wrong, and otherwise forward. RegisterContentsModules has to run
 * before script asks for the module.
 */
#include "src/api/contents_module.h"

#include <node.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/file.h"
#include "engine/base/file_path.h"
#include "engine/base/string_util.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/download_manager.h"
#include "engine/content/navigation_controller.h"
#include "engine/content/page_contents.h"
#include "engine/content/page_transition.h"
#include "engine/url/url.h"
#include "engine/v8/argument_errors.h"
#include "engine/v8/arguments.h"
#include "engine/v8/converter.h"
#include "engine/v8/dictionary.h"
#include "src/api/contents_object_impl.h"
#include "src/api/debugger_object.h"
#include "src/api/frame_message_sender.h"
#include "src/api/frame_object.h"
#include "src/api/session_names.h"
#include "src/bindings/context_menu_converter.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/named_value_table.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_method.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/wrapper_binding.h"
#include "src/browser/save_page_handler.h"
#include "src/startup/builtin_modules.h"
#include "src/startup/script_runtime_utilities.h"

namespace brindlex {

namespace {

// The script layer's part of the class (src/lib/browser/contents.js).
constexpr std::string_view kContentsScriptId = "brindlex/browser/contents";

// The options argument is optional; anything but an object counts as none.
ScriptDictionary OptionsArgument(v8_helpers::Arguments* args) {
  v8::Isolate* isolate = args->isolate();
  ScriptDictionary options(isolate);
  v8::Local<v8::Value> value;
  if (args->GetNext(&value))
    DictionaryFromValue(isolate, value, &options);
  return options;
}

void ConstructContents(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  std::string error;
  // Creation can fail, with the reason left in `error`. The check below throws it before any
  // wrapper is tied to the object, so script never sees a half-made one.
  std::unique_ptr<ContentsObjectImpl> object =
      ContentsObjectImpl::MakeFromOptions(args.isolate(), OptionsArgument(&args), &error);
  if (!object) {
    ScriptErrorThrower(args.isolate()).ThrowError(error);
    return;
  }
  // Ownership leaves the unique_ptr here, and nothing in this function deletes the object
  // afterwards; destroy() is script's way to end it. The order of the next calls matters: there
  // has to be a wrapper before it can be pinned, and the script initialiser runs last, when the
  // object is ready for use from script.
  ContentsObjectImpl* raw = object.release();
  ArgumentToCallback(raw, &args);
  raw->PinWrapperWhilePageLives();
  raw->RunScriptInitializer();
}

// (url, options): both required; the options object may be empty.
void LoadUrl(ContentsObjectImpl* contents, v8_helpers::Arguments* args) {
  std::string url;
  v8::Local<v8::Value> value;
  ScriptDictionary options(args->isolate());
  // The conditions run left to right and each GetNext moves on by one argument, so their order is
  // the order of the parameters. A missing URL, a missing second argument and a second argument
  // that is not an object all end in the same argument error: _loadURL('x') throws, _loadURL('x',
  // {}) does not.
  if (!args->GetNext(&url) || !args->GetNext(&value) ||
      !DictionaryFromValue(args->isolate(), value, &options)) {
    args->ThrowError();
    return;
  }
  contents->LoadUrl(args->isolate(), url, options);
}

// (url[, options]): the options are read by the session's download start.
void DownloadUrl(ContentsObjectImpl* contents, v8_helpers::Arguments* args) {
  std::string url;
  if (!args->GetNext(&url)) {
    args->ThrowError();
    return;
  }
  // Only the URL has been consumed, so `args` now stands at the options and the callee can read
  // them as the next argument. Reading another argument here would take the options away from it.
  contents->DownloadUrl(args, url);
}

void Close(ContentsObjectImpl* contents, v8_helpers::Arguments* args) {
  // Unset and empty are told apart: close() and close(5) pass no options, while close({}) passes
  // an empty dictionary. A wrong type is not an error here, unlike in LoadUrl and
  // SetPendingChildWebSettings.
  std::optional<ScriptDictionary> options;
  v8::Local<v8::Value> value;
  ScriptDictionary dictionary(args->isolate());
  if (args->GetNext(&value) && DictionaryFromValue(args->isolate(), value, &dictionary))
    options = dictionary;
  contents->Close(options);
}

// (settings): the web settings of the next page that this page opens.
void SetPendingChildWebSettings(ContentsObjectImpl* contents, v8_helpers::Arguments* args) {
  ScriptDictionary settings(args->isolate());
  v8::Local<v8::Value> value;
  if (!args->GetNext(&value) || !DictionaryFromValue(args->isolate(), value, &settings)) {
    args->ThrowError();
    return;
  }
  contents->SetPendingChildSettings(settings);
}

// destroy(): the object and its page go. Again on an object that is destroyed, or from its own
// teardown events, it does nothing: an object goes once.
void Destroy(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments args(info);
  // This has to come before GetHolder, whose failure throws. An emptied instance of the class
  // returns quietly, while a receiver of some other kind goes on and gets the argument error that
  // names the class.
  if (v8_helpers::Converter<ContentsObjectImpl*>::IsEmptyInstance(info.GetIsolate(), info.This()))
    return;
  ContentsObjectImpl* contents = nullptr;
  if (!args.GetHolder(&contents)) {
    v8_helpers::InvokeOptions options;
    options.receiver_is_first_argument = true;
    options.holder_type_name = kContentsTypeName;
    return v8_helpers::BindingArgumentsThrowError(&args, options, 0);
  }
  // Kept as the last statement, because `contents` must not be used once it has been destroyed.
  ContentsObjectImpl::Destroy(contents);
}

v8::Local<v8::Value> GetMainFrame(ContentsObjectImpl* contents, v8::Isolate* isolate) {
  return FrameObject::ToScript(isolate, contents->MainFrame());
}

// (path): a heap snapshot of the main frame's renderer, written into the file at `path`, which is
// made (or emptied) first; each way it can fail has its own rejection.
v8::Local<v8::Promise> TakeHeapSnapshot(ContentsObjectImpl* contents,
                                        v8::Isolate* isolate,
                                        const base::FilePath& path) {
  // The file is opened before the frame is looked at, so a call that is refused for its frame has
  // already made or emptied the file at `path`.
  base::File file(path, base::File::FLAG_CREATE_ALWAYS | base::File::FLAG_WRITE);
  content::FrameHost* frame = contents->MainFrame();
  // Empty means that nothing stands in the way. The chain below keeps the first reason only, and
  // its order matters: the null test on `frame` has to come before IsRenderFrameLive() is called
  // on it.
  std::string refusal;
  if (!file.IsValid())
    refusal = std::string(kHeapSnapshotFileError) + path.value();
  else if (!frame)
    refusal = kHeapSnapshotNoFrameError;
  else if (!frame->IsRenderFrameLive())
    refusal = kHeapSnapshotFrameNotLiveError;
  // The open file moves into the snapshot call, so it must not be used here afterwards. On the
  // other path `file` closes when the function returns.
  if (refusal.empty())
    return FrameTakeHeapSnapshotIntoFile(isolate, frame, std::move(file));
  // A refusal becomes a rejected promise and not an exception, so script handles it in the same
  // place as a snapshot that fails later.
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  promise.RejectWithMessage(refusal);
  return handle;
}

// The save types of savePage() by lower-case name; scripts may write them in any case.
constexpr auto kSavePageTypeNames = std::to_array<NamedValue<content::SavePageType>>({
    {"htmlcomplete", content::SavePageType::kCompleteHtml},
    {"htmlonly", content::SavePageType::kHtmlOnly},
    {"mhtml", content::SavePageType::kMhtml},
});
// An entry added out of order stops the build. Names must also be all lower case, since SavePage
// lowers the script's text before the lookup and an entry with a capital could never match.
static_assert(IsSortedByName(kSavePageTypeNames));

// (path, saveType): a promise that settles when the page is saved at `path`.
// TODO: the contents object's own method, once its full method table is built.
v8::Local<v8::Value> SavePage(ContentsObjectImpl* contents, v8_helpers::Arguments* args) {
  // Failures take two forms. Arguments that are missing or cannot be read throw at once and no
  // promise is made, while a relative path, a missing page or a failed save rejects the promise.
  v8::Isolate* isolate = args->isolate();
  base::FilePath path;
  if (!args->GetNext(&path)) {
    args->ThrowError();
    return v8::Undefined(isolate);
  }
  v8::Local<v8::Value> type_value;
  // Just a starting value for the lookup to write over, not a default for script: leaving out the
  // type throws.
  content::SavePageType type = content::SavePageType::kHtmlOnly;
  // The callback lowers the text before it is compared, so "MHTML" and "mhtml" both find kMhtml.
  if (!args->GetNext(&type_value) || !LookupEnumByName(isolate, type_value, kSavePageTypeNames,
                                                       &type, base::BindOnce([](std::string* text) {
                                                         *text = base::ToLowerASCII(*text);
                                                       }))) {
    args->ThrowTypeError(kSavePageTypeError);
    return v8::Undefined(isolate);
  }
  ScriptPromise promise(isolate);
  // Taken before the branches, because the last one moves `promise` into the handler and leaves
  // nothing here to ask for the handle.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  content::PageContents* page = contents->page();
  // The path is checked before the page, so savePage('out.html', 'mhtml') gets the path error even
  // if the page has gone. `page` is dereferenced by nobody here, but the null test keeps a handler
  // from being started without one.
  if (!path.IsAbsolute()) {
    promise.RejectWithMessage(kPathMustBeAbsoluteError);
  } else if (!page) {
    promise.RejectWithMessage(kSavePageFailedError);
  } else {
    // The handler owns itself from here and settles the promise in every case.
    (new SavePageHandler(page, std::move(promise)))->Start(path, type);
  }
  return handle;
}

// A context menu's "frame": the frame's object, read when the key is, and hidden from
// enumeration as the menu's other keys are not.
void ContextMenuFrameProperty(const ScriptDictionary& details,
                              std::string_view key,
                              content::FrameHost* frame) {
  // The property keeps the frame's id and not its pointer, so reading the key after the frame has
  // gone touches no dead object. A null frame is stored as a default-made id.
  DefineLazyFrameProperty(details.isolate(), details.GetHandle(), key,
                          frame ? frame->GetGlobalId() : content::GlobalFrameId(),
                          /*enumerable=*/false);
}

// Worker inspection: the engine runs no shared or service workers, so it lists no DevTools host
// for one, and no inspection finds a worker to open DevTools on.
void InspectWorker(ContentsObjectImpl* contents) {}

// The id is accepted and ignored, so script that passes one gets no exception.
void InspectSharedWorkerById(ContentsObjectImpl* contents, const std::string& id) {}

// A new array for each call, so script may change the result without touching a later one.
v8::Local<v8::Value> GetAllSharedWorkers(ContentsObjectImpl* contents, v8::Isolate* isolate) {
  return v8::Array::New(isolate);
}

// This platform has no dictionary panel to show a definition in.
void ShowDefinitionForSelection(ContentsObjectImpl* contents) {}

bool Equal(ContentsObjectImpl* contents, ContentsObjectImpl* other) {
  return contents->IsSameContents(other);
}

// (userAgent): a text that holds CR, LF or NUL is refused and the page keeps its agent.
void SetUserAgent(ContentsObjectImpl* contents, v8::Isolate* isolate, const std::string& agent) {
  if (!contents->SetUserAgent(agent))
    ScriptErrorThrower(isolate).ThrowTypeError(kUserAgentError);
}

// What stopFindInPage(action) does with the selected match.
constexpr auto kStopFindActionNames = std::to_array<NamedValue<content::StopFindAction>>({
    {"activateSelection", content::StopFindAction::kActivateSelection},
    {"clearSelection", content::StopFindAction::kClearSelection},
    {"keepSelection", content::StopFindAction::kKeepSelection},
});
// The order is checked at build time, as for the save types. No lower-casing callback goes with
// this table, so the names have to be spelled exactly as script passes them, capitals included.
static_assert(IsSortedByName(kStopFindActionNames));

void StopFindInPage(ContentsObjectImpl* contents, v8_helpers::Arguments* args) {
  v8::Local<v8::Value> value;
  // As in SavePage, this is a placeholder for the lookup and not a default: stopFindInPage()
  // without an action throws a TypeError.
  content::StopFindAction action = content::StopFindAction::kClearSelection;
  if (!args->GetNext(&value) ||
      !LookupEnumByName(args->isolate(), value, kStopFindActionNames, &action)) {
    args->ThrowTypeError(kStopFindActionError);
    return;
  }
  contents->StopFindInPage(action);
}

void SendInputEvent(ContentsObjectImpl* contents,
                    v8::Isolate* isolate,
                    v8::Local<v8::Value> event) {
  // The event arrives as a raw value because the contents object reads its fields itself. A false
  // result means that it was not accepted, and that becomes an exception here.
  if (!contents->SendInputEvent(isolate, event))
    ScriptErrorThrower(isolate).ThrowError(kInvalidInputEventError);
}

// (index): { url, title } of a history entry, or null.
v8::Local<v8::Value> GetHistoryEntry(ContentsObjectImpl* contents,
                                     v8::Isolate* isolate,
                                     int32_t index) {
  return contents->GetHistoryEntry(isolate, index);
}

// The editing members: one command each, some with the text they put in place.
template <content::mojom::EditCommand kCommand>
void EditCommandMember(ContentsObjectImpl* contents) {
  // The command is a template argument, so each one yields its own plain function. The builder can
  // then bind it like any other member, with no state to keep.
  contents->ExecuteEditCommand(kCommand);
}

// The same scheme for commands that need a text. It is a separate template because the binding
// reads the script arguments off the function's signature.
template <content::mojom::EditCommand kCommand>
void EditWithTextMember(ContentsObjectImpl* contents, const std::u16string& text) {
  contents->ExecuteEditCommand(kCommand, text);
}

// For any receiver: whether it has no live contents object (also once its page went).
void IsDestroyed(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The receiver is looked up by hand, so there is no argument error for an odd one. The lookup
  // gives null for anything without a live native object and `!` turns that into true:
  // isDestroyed.call({}) is true.
  v8::Local<v8::Value> receiver = info.This();
  info.GetReturnValue().Set(
      !WrappedNativeObjectFromWrapper<ContentsObjectImpl>(info.GetIsolate(), receiver));
}

// The members in the order the class has always defined them; docs/api/contents.md lists them.
void BuildContentsPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  using C = ContentsObjectImpl;
  using Edit = content::mojom::EditCommand;
  // This member and destroy() are set as bare function templates because both have to work on a
  // receiver whose native object is gone. The members set with SetMethod take a
  // ContentsObjectImpl, so they need a live one.
  class_template->PrototypeTemplate()->Set(isolate, "isDestroyed",
                                           v8::FunctionTemplate::New(isolate, &IsDestroyed));
  // Script names and native names do not always match: `length` is GetEntryCount, `getType` is
  // kind and `getBackgroundThrottling` is ContentsFlagGet. The string is what script depends on,
  // so a native method can be renamed freely but a string cannot. The entries made with
  // SetProperty are given a getter and no setter.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kContentsTypeName)
      .SetValue("destroy", v8::FunctionTemplate::New(isolate, &Destroy))
      .SetMethod("close", &Close)
      .SetMethod("getBackgroundThrottling", &C::ContentsFlagGet)
      .SetMethod("setBackgroundThrottling", &C::SetThrottling)
      .SetMethod("getProcessId", &C::MainFrameProcessId)
      .SetMethod("getOSProcessId", &C::GetOsProcessId)
      .SetMethod("equal", &Equal)
      .SetMethod("_loadURL", &LoadUrl)
      .SetMethod("reload", &C::Reload)
      .SetMethod("reloadIgnoringCache", &C::ReloadIgnoringCache)
      .SetMethod("downloadURL", &DownloadUrl)
      .SetMethod("getURL", &C::GetUrl)
      .SetMethod("getTitle", &C::GetTitle)
      .SetMethod("isLoading", &C::IsLoading)
      .SetMethod("isLoadingMainFrame", &C::IsLoadingMainFrame)
      .SetMethod("isWaitingForResponse", &C::IsWaitingForResponse)
      .SetMethod("stop", &C::Stop)
      .SetMethod("canGoBack", &C::CanGoBack)
      .SetMethod("goBack", &C::GoBack)
      .SetMethod("canGoForward", &C::CanGoForward)
      .SetMethod("goForward", &C::GoForward)
      .SetMethod("canGoToOffset", &C::CanGoToOffset)
      .SetMethod("goToOffset", &C::GoToOffset)
      .SetMethod("canGoToIndex", &C::CanGoToIndex)
      .SetMethod("goToIndex", &C::GoToIndex)
      .SetMethod("getActiveIndex", &C::GetActiveIndex)
      .SetMethod("clearHistory", &C::ClearHistory)
      .SetMethod("length", &C::GetEntryCount)
      .SetMethod("isCrashed", &C::IsCrashed)
      .SetMethod("forcefullyCrashRenderer", &C::ForcefullyCrashRenderer)
      .SetMethod("setUserAgent", &SetUserAgent)
      .SetMethod("getUserAgent", &C::GetUserAgent)
      .SetMethod("savePage", &SavePage)
      .SetMethod("openDevTools", &C::OpenDevTools)
      .SetMethod("closeDevTools", &C::CloseDevTools)
      .SetMethod("isDevToolsOpened", &C::IsDevToolsOpened)
      .SetMethod("isDevToolsFocused", &C::IsDevToolsFocused)
      .SetMethod("getDevToolsTitle", &C::GetDevToolsTitle)
      .SetMethod("setDevToolsTitle", &C::SetDevToolsTitle)
      .SetMethod("toggleDevTools", &C::ToggleDevTools)
      .SetMethod("inspectElement", &C::InspectElement)
      .SetMethod("setIgnoreMenuShortcuts", &C::SetIgnoreMenuShortcuts)
      .SetMethod("setAudioMuted", &C::SetAudioMuted)
      .SetMethod("isAudioMuted", &C::IsAudioMuted)
      .SetMethod("isCurrentlyAudible", &C::IsCurrentlyAudible)
      .SetMethod("undo", &EditCommandMember<Edit::kUndo>)
      .SetMethod("redo", &EditCommandMember<Edit::kRedo>)
      .SetMethod("cut", &EditCommandMember<Edit::kCut>)
      .SetMethod("copy", &EditCommandMember<Edit::kCopy>)
      .SetMethod("centerSelection", &EditCommandMember<Edit::kCenterSelection>)
      .SetMethod("paste", &EditCommandMember<Edit::kPaste>)
      .SetMethod("pasteAndMatchStyle", &EditCommandMember<Edit::kPasteAndMatchStyle>)
      .SetMethod("delete", &EditCommandMember<Edit::kDelete>)
      .SetMethod("selectAll", &EditCommandMember<Edit::kSelectAll>)
      .SetMethod("unselect", &EditCommandMember<Edit::kUnselect>)
      .SetMethod("scrollToTop", &EditCommandMember<Edit::kScrollToTop>)
      .SetMethod("scrollToBottom", &EditCommandMember<Edit::kScrollToBottom>)
      .SetMethod("adjustSelection", &C::AdjustSelection)
      .SetMethod("replace", &EditWithTextMember<Edit::kReplace>)
      .SetMethod("replaceMisspelling", &EditWithTextMember<Edit::kReplaceMisspelling>)
      .SetMethod("findInPage", &C::FindInPage)
      .SetMethod("stopFindInPage", &StopFindInPage)
      .SetMethod("focus", &C::Focus)
      .SetMethod("isFocused", &C::IsFocused)
      .SetMethod("sendInputEvent", &SendInputEvent)
      .SetMethod("beginFrameSubscription", &C::BeginFrameSubscription)
      .SetMethod("endFrameSubscription", &C::EndFrameSubscription)
      .SetMethod("startDrag", &C::StartDrag)
      .SetMethod("attachToIframe", &C::AttachToIframe)
      .SetMethod("isOffscreen", &C::IsOffscreen)
      .SetMethod("startPainting", &C::StartPainting)
      .SetMethod("stopPainting", &C::StopPainting)
      .SetMethod("isPainting", &C::IsPainting)
      .SetMethod("setFrameRate", &C::SetFrameRate)
      .SetMethod("getFrameRate", &C::GetFrameRate)
      .SetMethod("invalidate", &C::Invalidate)
      .SetMethod("setZoomLevel", &C::SetZoomLevel)
      .SetMethod("getZoomLevel", &C::GetPageZoomLevel)
      .SetMethod("setZoomFactor", &C::SetZoomFactor)
      .SetMethod("getZoomFactor", &C::GetZoomFactor)
      .SetMethod("getType", &C::kind)
      .SetMethod("_getPreloadPaths", &C::GetPreloadPaths)
      .SetMethod("getLastWebPreferences", &C::GetLastWebPreferences)
      .SetMethod("getOwnerBrowserWindow", &C::GetOwnerWindowObject)
      .SetMethod("inspectServiceWorker", &InspectWorker)
      .SetMethod("inspectSharedWorker", &InspectWorker)
      .SetMethod("inspectSharedWorkerById", &InspectSharedWorkerById)
      .SetMethod("getAllSharedWorkers", &GetAllSharedWorkers)
      .SetMethod(kSetPendingChildSettingsMethodName, &SetPendingChildWebSettings)
      .SetMethod("showDefinitionForSelection", &ShowDefinitionForSelection)
      .SetMethod("capturePage", &C::CapturePage)
      .SetMethod("setEmbedder", &C::SetEmbedder)
      .SetMethod("setDevToolsWebContents", &C::SetDevToolsContents)
      .SetMethod("isBeingCaptured", &C::IsBeingCaptured)
      .SetMethod("setWebRTCIPHandlingPolicy", &C::SetWebRtcIpHandlingPolicy)
      .SetMethod("setWebRTCUDPPortRange", &C::SetWebRtcUdpPortRange)
      .SetMethod("getWebRTCIPHandlingPolicy", &C::GetWebRtcIpHandlingPolicy)
      .SetMethod("getWebRTCUDPPortRange", &C::GetWebRtcUdpPortRange)
      .SetMethod("takeHeapSnapshot", &TakeHeapSnapshot)
      .SetMethod("_getProcessMemoryInfo", &C::GetProcessMemoryInfo)
      .SetMethod("_getNavigationEntry", &GetHistoryEntry)
      .SetMethod("insertText", &C::InsertText)
      .SetMethod("insertCSS", &C::InsertCss)
      .SetMethod("removeInsertedCSS", &C::RemoveInsertedCss)
      .SetProperty("id", &C::id)
      .SetProperty("session", &C::GetSessionObject)
      .SetProperty("hostWebContents", &C::GetHostContents)
      .SetProperty("devToolsWebContents", &C::GetDevToolsContents)
      .SetProperty(kContentsDebuggerProperty, &C::GetDebugger)
      .SetProperty("mainFrame", &GetMainFrame)
      .SetProperty("opener", &C::GetOpenerFrame);
}

v8::Local<v8::Value> FromId(v8::Isolate* isolate, int32_t id) {
  ContentsObjectImpl* contents = ContentsObjectImpl::Lookup(id);
  // An unknown id and an object that has no wrapper look the same to script: both give undefined
  // and neither throws.
  if (!contents || contents->GetWrapper().IsEmpty())
    return v8::Undefined(isolate);
  return contents->GetWrapper();
}

// Objects without a wrapper are left out, so the result can be shorter than ListAll(): three
// objects of which one has no wrapper give an array of two.
std::vector<v8::Local<v8::Value>> GetAllContents(v8::Isolate* isolate) {
  std::vector<v8::Local<v8::Value>> all;
  for (ContentsObjectImpl* contents : ContentsObjectImpl::ListAll()) {
    v8::Local<v8::Object> wrapper = contents->GetWrapper();
    if (!wrapper.IsEmpty())
      all.push_back(wrapper);
  }
  return all;
}

}  // namespace

v8::Local<v8::FunctionTemplate> ContentsClassTemplate(v8::Isolate* isolate) {
  // Both uses in InitializeContentsModule get the same template, as it is made once per isolate
  // and then reused. Members must therefore be added in BuildContentsPrototype, which fills the
  // template when it is made. The last argument makes the class inherit the emitter's methods,
  // such as on().
  return GetOrCreateClassTemplate(isolate, &ContentsObjectImpl::kWrapperInfo, &ConstructContents,
                                  &BuildContentsPrototype, GetEmitterObjectTemplate(isolate));
}

void InitializeContentsModule(v8::Local<v8::Object> exports,
                              v8::Local<v8::Value> module,
                              v8::Local<v8::Context> context,
                              void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  // ToLocalChecked() and Check() end the process on failure, so a class that cannot be made or
  // exported is treated as fatal and not reported to script.
  exports
      ->CreateDataProperty(context, v8_helpers::StringToV8(isolate, kContentsTypeName),
                           ContentsClassTemplate(isolate)->GetFunction(context).ToLocalChecked())
      .Check();
  v8_helpers::Dictionary dictionary(isolate, exports);
  SetScriptMethod(dictionary, "fromId", &FromId);
  SetScriptMethod(dictionary, "getAllWebContents", &GetAllContents);
  // The members made of the native ones (loadURL's promise, the navigation history object).
  v8::Local<v8::Function> contents_class;
  // A template gives one function per context, so this is the very class already placed on
  // `exports`. What the script below adds to it is seen by everyone who takes the class from the
  // module.
  if (!ContentsClassTemplate(isolate)->GetFunction(context).ToLocal(&contents_class))
    return;
  // The two lists pair up by position: the script sees `contents_class` under the parameter name
  // "WebContents". Until it has run, the class has its native members only, for instance _loadURL
  // but not loadURL.
  CompileAndCallBuiltin(context, kContentsScriptId,
                        {v8_helpers::StringToV8(isolate, "WebContents")}, {contents_class},
                        node::GetCurrentEnvironment(context));
}

void RegisterContentsModules() {
  // Each line ties a module name to the function that fills its exports. That function needs an
  // entered context, which is why it is handed over here and not called.
  ProvideBuiltinModule(kContentsModuleName, &InitializeContentsModule);
  ProvideBuiltinModule(kFrameModuleName, &InitializeFrameModule);
  InstallContextMenuFrameGetter();
}

void InstallContextMenuFrameGetter() {
  // The getter sits in the unnamed namespace above, so this call is how code outside gets it
  // installed. It is a plain function without state, and all that it works on comes in as
  // arguments.
  SetContextMenuFrameGetter(&ContextMenuFrameProperty);
}

}  // namespace brindlex
