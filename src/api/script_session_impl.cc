/*
 * Gives scripts one object per session context: it binds the session's methods to a class
 * prototype, carries native events to script listeners and announces new downloads. ForContext
 * makes the object and hands it to the context; GetOrCreateWrapper makes the script side, and
 * until that has happened the emitting methods find no isolate and return without calling script.
 * Method calls go from the prototype through the receiver's conversion into this class, which acts
 * on the context's storage and preferences or passes the context on to the proxy, network and
 * download helpers. Events take the other way: from native code into the wrapper's own context,
 * then to the listeners, whose verdict is read back from the event object. The session and
 * download manager pointers may both be null, so methods test them before use.
 */
#include "src/api/script_session_impl.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/base/location.h"
#include "engine/base/string_util.h"
#include "engine/base/task_runner.h"
#include "engine/content/download_item.h"
#include "engine/content/storage_partition.h"
#include "engine/net/cookie_manager.h"
#include "engine/v8/arguments.h"
#include "src/api/application_object.h"
#include "src/api/contents_converter.h"
#include "src/api/contents_names.h"
#include "src/api/cookie_jar_object.h"
#include "src/api/download_item_object.h"
#include "src/api/frame_object.h"
#include "src/api/session_downloads.h"
#include "src/api/session_names.h"
#include "src/api/session_network.h"
#include "src/api/web_request_names.h"
#include "src/api/web_request_object.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_error_thrower.h"
#include "src/bindings/script_event.h"
#include "src/bindings/script_function.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/value_converter.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/bindings/wrapper_helpers.h"
#include "src/browser/media_device_salt.h"
#include "src/browser/script_download_record.h"
#include "src/browser/session_context.h"

namespace brindlex {
namespace {

// Sessions come only from the module's lookups and the runtime itself.
void ConstructSession(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Runs when a script calls the class itself; it throws in every case, so no wrapper without a
  // native session behind it comes out of `new`.
  v8_helpers::Arguments arguments(info);
  arguments.ThrowError(std::string(kSessionConstructorError));
}

// The private keys under which a session's wrapper keeps its cookie and web-request objects.
constexpr std::string_view kCookiesPrivateKey = "brindlex:sessionCookies";
constexpr std::string_view kWebRequestPrivateKey = "brindlex:sessionWebRequest";

// The storage kinds and quota kinds a clear may name, with the engine's removal bits. The names
// are compared in lower case.
constexpr std::pair<std::string_view, uint32_t> kStorageTypeNames[] = {
    {"cookies", 0x2},      {"filesystem", 0x4}, {"indexdb", 0x8},         {"localstorage", 0x10},
    {"shadercache", 0x20}, {"websql", 0x40},    {"serviceworkers", 0x80}, {"cachestorage", 0x100},
};
constexpr std::pair<std::string_view, uint32_t> kQuotaTypeNames[] = {
    {"temporary", 0x1},
    {"syncable", 0x4},
};
// Must stay equal to the "cookies" row of kStorageTypeNames: the table builds the mask and
// ClearStorageData tests it with this constant. The same holds for kRemoveLocalStorage and the
// "localstorage" row.
constexpr uint32_t kRemoveCookies = 0x2;
constexpr uint32_t kRemoveLocalStorage = 0x10;
// Without a list: every kind.
constexpr uint32_t kDefaultRemovalMask = 0xffffffff;
// All bits set, so that a test for a single kind succeeds whatever its bit.
constexpr uint32_t kDefaultQuotaMask = 0xffffffff;

// The mask of the names listed under `key`; `fallback` when the key is absent. A name not in the
// table throws a TypeError naming it (false): a misspelt kind would otherwise be kept while the
// clear reports success.
template <size_t size>
bool ReadTypeMask(const ScriptDictionary& options,
                  std::string_view key,
                  const std::pair<std::string_view, uint32_t> (&table)[size],
                  std::string_view error,
                  uint32_t* mask) {
  // Leaves `*mask` untouched when the key is absent or explicitly undefined, so the caller's
  // initial value is the fallback and has to be set before the call.
  v8::Local<v8::Value> value;
  if (!options.Get(key, &value) || value->IsUndefined())
    return true;
  // Anything present that does not convert to a list of strings is refused before the mask is
  // changed, null included if the converter rejects it.
  std::vector<std::string> names;
  if (!v8_helpers::ConvertFromV8(options.isolate(), value, &names)) {
    ScriptErrorThrower(options.isolate())
        .ThrowTypeError(std::string(error) + "(not a list of strings)");
    return false;
  }
  *mask = 0;
  // The bits are or-ed together from zero: ["Cookies", "localstorage"] gives 0x2 | 0x10 = 0x12,
  // and a name listed twice changes nothing. An empty list gives 0, which selects no kind at all,
  // unlike a missing key, which selects every kind.
  for (const std::string& name : names) {
    const std::string lower = base::ToLowerASCII(name);
    const auto entry = std::find_if(std::begin(table), std::end(table),
                                    [&](const auto& row) { return row.first == lower; });
    // The mask may already hold the bits of earlier names here, so a caller must not use it after
    // false. An exception is pending by then, and the caller has to return to script without doing
    // more work.
    if (entry == std::end(table)) {
      ScriptErrorThrower(options.isolate()).ThrowTypeError(std::string(error) + name);
      return false;
    }
    *mask |= entry->second;
  }
  return true;
}

// The cookies a clear removes: every one, or those of the origin's host and the domains above it.
void ClearCookies(net::CookieManager* manager, const std::optional<url::Url>& origin) {
  // Without an origin there is nothing to compare, so the whole store goes in one call.
  if (!origin) {
    manager->DeleteAll();
    return;
  }
  // Only the host of the origin decides; scheme, port and the cookie's path are not looked at.
  // Cookies of hosts below the origin's host stay: for a.example.com, a cookie of x.a.example.com
  // does not match.
  for (const net::CanonicalCookie& cookie : manager->GetAllCookies()) {
    std::string_view domain = cookie.domain;
    // A domain cookie is written with a leading dot; without it, ".example.com" and "example.com"
    // compare alike.
    if (!domain.empty() && domain.front() == '.')
      domain.remove_prefix(1);
    const std::string& host = origin->host();
    // A suffix alone is not enough, the character before it must be a dot. For the domain
    // example.com (11 characters), a.example.com (13) has '.' at index 13 - 11 - 1 = 1 and
    // matches; badexample.com (14) has 'd' at index 2 and does not. The size test before it keeps
    // that index from wrapping below zero.
    if (host == domain || (host.ends_with(domain) && host.size() > domain.size() &&
                           host[host.size() - domain.size() - 1] == '.')) {
      manager->DeleteCanonicalCookie(cookie);
    }
  }
}

// The answer function's call: an answer that is no text still answers, as a refusal, so that
// what waits on it never waits on a mistake it cannot see.
void RunAnswer(const ScriptSession::AnswerCallback& answer, v8_helpers::Arguments* arguments) {
  // Throws to the script that called the function and also runs the native callback, so both sides
  // learn of a wrong argument.
  std::string text;
  if (!arguments->GetNext(&text)) {
    arguments->ThrowError();
    answer.Run(std::string());
    return;
  }
  answer.Run(text);
}

// The session-created event: the session's object is its only argument (no event object: there
// is nothing to prevent).
void AnnounceSession(v8::Isolate* isolate, v8::Local<v8::Object> session_wrapper) {
  // When the application object has no wrapper to emit on, the announcement is dropped; the
  // session's own wrapper is unaffected.
  v8::Local<v8::Object> application = GetApplicationObject()->GetOrCreateWrapper(isolate);
  if (application.IsEmpty())
    return;
  CallScriptMethod(isolate, application, kEmitMethodName,
                   {v8_helpers::StringToV8(isolate, kSessionCreatedEvent), session_wrapper});
}

}  // namespace

// static
v8::Local<v8::FunctionTemplate> ScriptSessionImpl::GetClassTemplate(v8::Isolate* isolate) {
  // Every user of the class must come through here: FromWrapper recognises wrappers by this very
  // template, so an object made from another one would be refused.
  return GetOrCreateClassTemplate(isolate, &ScriptSessionImpl::kWrapperInfo, &ConstructSession,
                                  &ScriptSessionImpl::BuildClassTemplate,
                                  GetEmitterObjectTemplate(isolate));
}

// static
ScriptSessionImpl* ScriptSessionImpl::ForContext(SessionContext* session) {
  // The downcast holds only while every script session attached to a context is a
  // ScriptSessionImpl, as the one attached below is.
  if (auto* existing = static_cast<ScriptSessionImpl*>(ScriptSessionFromContext(session)))
    return existing;
  auto made = std::make_unique<ScriptSessionImpl>(session);
  // The raw pointer is taken before the move, because afterwards the context owns the object and
  // `made` is empty. The result is borrowed and must not be deleted by the caller.
  ScriptSessionImpl* script_session = made.get();
  ScriptSessionAttach(session, std::move(made));
  return script_session;
}

// static
ScriptSessionImpl* ScriptSessionImpl::FromWrapper(v8::Isolate* isolate,
                                                  v8::Local<v8::Value> value) {
  // The order matters: an empty handle cannot be asked for its type, and the native pointer is
  // cast without a check of its own, so the instance test has to come first.
  if (value.IsEmpty() || !value->IsObject() || !GetClassTemplate(isolate)->HasInstance(value))
    return nullptr;
  return static_cast<ScriptSessionImpl*>(NativePointerFromWrapper(isolate, value));
}

// static
v8::Local<v8::Function> ScriptSessionImpl::GetConstructor(v8::Isolate* isolate) {
  // ToLocalChecked ends the process if the engine cannot make the function, so callers need not
  // test for an empty result.
  return GetClassTemplate(isolate)->GetFunction(isolate->GetCurrentContext()).ToLocalChecked();
}

// Keeps the rule that download_manager_ is non-null only while this object is registered as its
// observer. A manager already shut down is treated as none, so the destructor and
// CreateInterruptedDownload need just the null test.
ScriptSessionImpl::ScriptSessionImpl(SessionContext* session) : session_(session) {
  download_manager_ = session_ ? content::DownloadManager::ForContext(session_) : nullptr;
  if (download_manager_ && !download_manager_->IsShutDown())
    download_manager_->AddObserver(this);
  else
    download_manager_ = nullptr;
}

// After ManagerGoingDown the pointer is null and the removal is skipped; otherwise the manager
// would go on notifying a destroyed object.
ScriptSessionImpl::~ScriptSessionImpl() {
  if (download_manager_)
    download_manager_->RemoveObserver(this);
}

v8::Local<v8::Object> ScriptSessionImpl::GetOrCreateWrapper(v8::Isolate* isolate) {
  // Read before GetOrCreate, which ties the wrapper to the isolate; read after it, the comparison
  // would not show that this is the first call, and no session would be announced. For the same
  // reason a listener that looks the session up again during the announcement does not set off
  // another one.
  const bool first = wrapper_.isolate() != isolate;
  v8::Local<v8::Object> wrapper = wrapper_.GetOrCreate(isolate, GetClassTemplate(isolate));
  // The application hears of each session once, when scripts can first reach it.
  if (first && session_ && !wrapper.IsEmpty())
    AnnounceSession(isolate, wrapper);
  return wrapper;
}

// static
void ScriptSessionImpl::BuildClassTemplate(v8::Isolate* isolate,
                                           v8::Local<v8::FunctionTemplate> class_template) {
  // The members go on the prototype, so they are shared by all wrappers and the receiver is found
  // per call through the Converter in the header. The storage path is offered twice, as a method
  // and as a property, both through GetStoragePath.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kWrapperInfo.type_name)
      .SetMethod(kResolveHostMethod, &ScriptSessionImpl::ResolveHost)
      .SetMethod(kResolveProxyMethod, &ScriptSessionImpl::ResolveProxy)
      .SetMethod(kClearStorageDataMethod, &ScriptSessionImpl::ClearStorageData)
      .SetMethod(kFlushStorageDataMethod, &ScriptSessionImpl::FlushStorageData)
      .SetMethod(kSetProxyMethod, &ScriptSessionImpl::SetProxy)
      .SetMethod(kForceReloadProxyConfigMethod, &ScriptSessionImpl::ForceReloadProxyConfig)
      .SetMethod(kSetDownloadPathMethod, &ScriptSessionImpl::SetDownloadPath)
      .SetMethod(kEnableNetworkEmulationMethod, &ScriptSessionImpl::EnableNetworkEmulation)
      .SetMethod(kDisableNetworkEmulationMethod, &ScriptSessionImpl::DisableNetworkEmulation)
      .SetMethod(kIsPersistentMethod, &ScriptSessionImpl::IsPersistent)
      .SetMethod(kSetUserAgentMethod, &ScriptSessionImpl::SetUserAgent)
      .SetMethod(kGetUserAgentMethod, &ScriptSessionImpl::GetUserAgent)
      .SetMethod(kDownloadUrlMethod, &ScriptSessionImpl::DownloadUrl)
      .SetMethod(kCreateInterruptedDownloadMethod, &ScriptSessionImpl::CreateInterruptedDownload)
      .SetMethod(kGetStoragePathMethod, &ScriptSessionImpl::GetStoragePath)
      .SetProperty(kCookiesProperty, &ScriptSessionImpl::GetCookies)
      .SetProperty(kWebRequestProperty, &ScriptSessionImpl::GetWebRequest)
      .SetProperty(kStoragePathProperty, &ScriptSessionImpl::GetStoragePath);
}

// Works in two stages: first the options are read and checked in full, then the data is removed. A
// misspelt quota kind therefore throws before any cookie is touched, even when the storage list
// was right.
v8::Local<v8::Value> ScriptSessionImpl::ClearStorageData(v8_helpers::Arguments* arguments) {
  v8::Isolate* isolate = arguments->isolate();
  uint32_t removal_mask = kDefaultRemovalMask;
  uint32_t quota_mask = kDefaultQuotaMask;
  std::optional<url::Url> origin;
  // The argument is only peeked at, and one that is missing or no object is not an error: the
  // defaults stay, which means every kind and every origin.
  v8::Local<v8::Value> options_value = arguments->PeekNext();
  if (!options_value.IsEmpty() && options_value->IsObject()) {
    const ScriptDictionary options(isolate, options_value.As<v8::Object>());
    if (!ReadTypeMask(options, kClearStoragesKey, kStorageTypeNames, kUnknownStorageTypeError,
                      &removal_mask) ||
        !ReadTypeMask(options, kClearQuotasKey, kQuotaTypeNames, kUnknownQuotaTypeError,
                      &quota_mask)) {
      // The exception thrown by ReadTypeMask is pending, so script does not see this value.
      return v8::Undefined(isolate);
    }
    std::string origin_text;
    if (options.Get(kClearOriginKey, &origin_text)) {
      url::Url url(origin_text);
      if (url.is_valid())
        origin = std::move(url);
    }
  }
  // The handle must be fetched here, as the promise itself is moved into the task at the end.
  ScriptPromise promise(isolate);
  v8::Local<v8::Value> handle = promise.GetHandle();
  // Without a session the removal is skipped and the promise still resolves.
  if (session_) {
    content::StoragePartition* partition = session_->GetDefaultStoragePartition();
    // New device ids too, so that a page cannot recognise the user across the clear.
    if (removal_mask & kRemoveCookies) {
      MediaDeviceSaltHolder::Reset(session_->prefs());
      if (net::CookieManager* manager = partition->GetCookieManagerForBrowserProcess())
        ClearCookies(manager, origin);
    }
    if (removal_mask & kRemoveLocalStorage) {
      // Local storage is kept per origin, so the URL is cut down to its origin first and a path or
      // query in the option plays no part. Without an origin, nullopt asks for all of it.
      partition->GetLocalStorageContext()->Delete(
          origin ? std::optional<std::string>(origin->GetOrigin().Serialize()) : std::nullopt);
    }
  }
  // Resolving in a later task lets the call return its promise first; the task owns the promise,
  // so it outlives this frame.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&ScriptPromise::ResolveEmptyOnMainThread, std::move(promise)));
  return handle;
}

// Asks both stores to write out what they still hold in memory. The cookie manager may be missing,
// in which case local storage is flushed all the same.
void ScriptSessionImpl::FlushStorageData() {
  if (!session_)
    return;
  content::StoragePartition* partition = session_->GetDefaultStoragePartition();
  if (net::CookieManager* manager = partition->GetCookieManagerForBrowserProcess())
    manager->FlushCookieStore();
  partition->GetLocalStorageContext()->Flush();
}

void ScriptSessionImpl::SetDownloadPath(v8_helpers::Arguments* arguments,
                                        const base::FilePath& path) {
  // The check comes before the session test, so a relative path throws a TypeError even on an
  // object without a session, and the stored preference keeps its old value.
  if (!path.IsAbsolute()) {
    arguments->ThrowTypeError(std::string(kDownloadPathError));
    return;
  }
  if (session_)
    session_->prefs()->SetString(kDownloadDirectoryPref, path.value());
}

bool ScriptSessionImpl::IsPersistent() {
  return session_ && !session_->in_memory();
}

void ScriptSessionImpl::SetUserAgent(v8_helpers::Arguments* arguments,
                                     const std::string& user_agent) {
  // The session itself decides whether the text is acceptable, and its refusal becomes a
  // TypeError. With no session the call is ignored without an error.
  if (session_ && !session_->SetUserAgent(user_agent))
    arguments->ThrowTypeError(std::string(kUserAgentError));
}

std::string ScriptSessionImpl::GetUserAgent() {
  return session_ ? session_->UserAgent() : std::string();
}

v8::Local<v8::Value> ScriptSessionImpl::GetStoragePath(v8::Isolate* isolate) {
  if (!session_ || session_->in_memory() || session_->storage_path().empty())
    return v8::Null(isolate);
  return FilePathToValue(isolate, session_->storage_path());
}

v8::Local<v8::Value> ScriptSessionImpl::GetCookies(v8::Isolate* isolate) {
  return GetOrMakeMemberObject(isolate, kCookiesPrivateKey, &ScriptCookieJar::Create);
}

v8::Local<v8::Value> ScriptSessionImpl::GetWebRequest(v8::Isolate* isolate) {
  return GetOrMakeMemberObject(isolate, kWebRequestPrivateKey, &ScriptRequestInterceptor::Create);
}

// Keeps the made object on the wrapper under a private key, which script cannot list or read, so
// that repeated reads return the same object with the listeners and state script gave it.
v8::Local<v8::Value> ScriptSessionImpl::GetOrMakeMemberObject(v8::Isolate* isolate,
                                                              std::string_view private_key,
                                                              MemberObjectFactory make) {
  v8::Local<v8::Object> wrapper = wrapper_.Get();
  if (!session_ || wrapper.IsEmpty())
    return v8::Undefined(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // ForApi looks the key up by name in the isolate, so each call gets the same private symbol.
  // Private::New would make a fresh one each time and the kept object would not be found again.
  v8::Local<v8::Private> key =
      v8::Private::ForApi(isolate, v8_helpers::StringToV8(isolate, private_key));
  v8::Local<v8::Value> kept;
  // A key that was not set yet reads as undefined, not as a failure, hence the test for an object
  // as well.
  if (wrapper->GetPrivate(context, key).ToLocal(&kept) && kept->IsObject())
    return kept;
  v8::Local<v8::Object> made = make(isolate, session_);
  // Nothing is stored on failure, which is what lets a later read try again.
  if (made.IsEmpty())
    return v8::Undefined(isolate);
  wrapper->SetPrivate(context, key, made).Check();
  return made;
}

v8::Local<v8::Value> ScriptSessionImpl::SetProxy(v8_helpers::Arguments* arguments) {
  return SessionSetProxy(session_, arguments);
}

v8::Local<v8::Value> ScriptSessionImpl::ResolveProxy(v8::Isolate* isolate, const std::string& url) {
  return SessionResolveProxy(session_, isolate, url);
}

v8::Local<v8::Value> ScriptSessionImpl::ForceReloadProxyConfig(v8::Isolate* isolate) {
  return SessionForceReloadProxyConfig(session_, isolate);
}

v8::Local<v8::Value> ScriptSessionImpl::ResolveHost(v8_helpers::Arguments* arguments,
                                                    const std::string& host) {
  // Unlike the proxy calls around it, this one does not hand the session on; the lookup works from
  // the arguments and the host alone.
  return SessionResolveHost(arguments, host);
}

void ScriptSessionImpl::EnableNetworkEmulation(v8::Isolate* isolate,
                                               v8::Local<v8::Object> options) {
  SessionEnableNetworkEmulation(session_, isolate, options);
}

void ScriptSessionImpl::DisableNetworkEmulation() {
  SessionDisableNetworkEmulation(session_);
}

void ScriptSessionImpl::DownloadUrl(v8_helpers::Arguments* arguments, const std::string& url) {
  // The call comes from a session and not from a page, so no page is named as the download's
  // source.
  StartScriptDownload(arguments, session_, /*page=*/nullptr, url);
}

void ScriptSessionImpl::CreateInterruptedDownload(v8_helpers::Arguments* arguments,
                                                  v8::Local<v8::Object> options) {
  // The options are read now, within the script's call; only making the download is put off. It
  // then reaches listeners through OnDownloadCreated like any other.
  std::optional<content::DownloadManager::InterruptedDownloadParams> params =
      InterruptedDownloadFromScript(arguments, options);
  if (!params || !download_manager_)
    return;
  // As a new download's id comes: later, so that the call returns before the announcement.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](content::DownloadManager* manager,
                        content::DownloadManager::InterruptedDownloadParams params) {
                       manager->CreateInterruptedDownload(std::move(params));
                     },
                     download_manager_->GetWeakPtr(), std::move(*params)));
}

void ScriptSessionImpl::OnDownloadCreated(content::DownloadManager* manager,
                                          content::DownloadItem* item) {
  // A page save is the contents object's own business.
  if (item->IsSavePackageDownload())
    return;
  // No isolate means no wrapper was made, so no listener can exist and the download simply
  // proceeds unannounced.
  v8::Isolate* isolate = wrapper_.isolate();
  if (!isolate)
    return;
  // The download manager calls from native code, with no handle scope or entered context to count
  // on, so both are set up here before any script object is made.
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = wrapper_.Get();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> download = ScriptDownload::ForEngineDownload(isolate, item);
  if (download.IsEmpty())
    return;
  // An interrupted download goes on into its own file when it is resumed.
  if (item->GetState() == content::DownloadItem::State::kInterrupted)
    ScriptDownloadSetSavePath(item, item->GetTargetFilePath());
  // Made after the save path is set, so that listeners of an interrupted download already find its
  // file in place.
  ScriptEvent event = CreateScriptEvent(isolate);
  if (event.IsEmpty())
    return;
  EmitEventWithArguments(isolate, wrapper, kWillDownloadEvent, event.wrapper,
                         {download, PageContentsToScript(isolate, item->GetPageContents())});
  // Emission is synchronous, so the listeners have returned by now and their verdict is final. A
  // prevented download is stopped first and then taken off the manager's list.
  if (event.native->default_prevented()) {
    item->Cancel();
    item->Remove();
  }
}

// Clearing the pointer keeps the destructor from unregistering a second time and makes
// CreateInterruptedDownload do nothing from here on.
void ScriptSessionImpl::ManagerGoingDown(content::DownloadManager* manager) {
  manager->RemoveObserver(this);
  download_manager_ = nullptr;
}

bool ScriptSessionImpl::Emit(std::string_view event_name,
                             const base::Value::Dict& details,
                             content::FrameHost* frame) {
  // No answer function is passed, so listeners can reply only by preventing the default.
  return EmitWithDetails(event_name, details, frame, nullptr);
}

bool ScriptSessionImpl::EmitWithCallback(std::string_view event_name,
                                         const base::Value::Dict& details,
                                         content::FrameHost* frame,
                                         AnswerCallback answer) {
  // The pointer refers to this call's parameter; that is enough, because EmitWithDetails copies
  // the callback into the script function before it returns.
  return EmitWithDetails(event_name, details, frame, &answer);
}

// Returns true only when a listener prevented the default. Each failure on the way returns false,
// so the caller cannot tell an event that was not delivered from one nobody objected to. With an
// answer callback, false after such a failure means the callback was not run here either.
bool ScriptSessionImpl::EmitWithDetails(std::string_view event_name,
                                        const base::Value::Dict& details,
                                        content::FrameHost* frame,
                                        const AnswerCallback* answer) {
  v8::Isolate* isolate = wrapper_.isolate();
  if (!isolate)
    return false;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = wrapper_.Get();
  v8::Local<v8::Context> context;
  if (!wrapper->GetCreationContext().ToLocal(&context))
    return false;
  v8::Context::Scope context_scope(context);
  // Cloned because the details are borrowed while base::Value takes ownership. Listeners get a
  // fresh script object, so their changes to it do not reach the caller's dictionary.
  v8::Local<v8::Value> script_details = NativeValueToScript(isolate, base::Value(details.Clone()));
  if (script_details.IsEmpty() || !script_details->IsObject())
    return false;
  // Added after the conversion, since a base::Value dictionary cannot hold a script object.
  if (frame) {
    ScriptDictionary(isolate, script_details.As<v8::Object>())
        .Set(kFrameKey, FrameObject::ToScript(isolate, frame));
  }
  std::vector<v8::Local<v8::Value>> arguments = {script_details};
  // The function is not limited to one use, and script may keep it and answer long after the
  // event: the copied callback lives as long as the function does. A callback that must act only
  // once has to see to that itself.
  if (answer) {
    v8::Local<v8::Function> function = CreateScriptFunctionFromCallback(
        isolate, base::BindRepeating(&RunAnswer, *answer), /*one_time=*/false);
    if (function.IsEmpty())
      return false;
    arguments.push_back(function);
  }
  ScriptEvent event = CreateScriptEvent(isolate);
  if (event.IsEmpty())
    return false;
  // Listeners receive the event, then the details, then the answer function if there is one. They
  // run before this returns, so a default prevented later, from a promise or timer, does not
  // count.
  EmitEventWithArguments(isolate, wrapper, event_name, event.wrapper, std::move(arguments));
  return event.native->default_prevented();
}

}  // namespace brindlex
