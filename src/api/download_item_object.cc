/*
 * Gives script an object through which it controls an engine download, reads its details and hears
 * of its changes. ForEngineDownload() finds or makes that object; the constructor registers it as
 * an observer and leaves a link on the item, by which FromEngineDownload() finds it again. Script
 * calls that need the engine pass through LiveItem(), and engine notices pass through
 * OnDownloadUpdated() to Emit(). Either side may go first: OnDownloadDestroyed() detaches the
 * object from a dying item, while the destructor detaches it from a living one. The save path and
 * dialog options are stored both here and in the item's record, so they stay readable without the
 * item.
 */
#include "src/api/download_item_object.h"

#include <utility>

#include "engine/base/supports_user_data.h"
#include "engine/net/filename_util.h"
#include "engine/v8/converter.h"
#include "src/api/session_names.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_event.h"
#include "src/browser/dialog_settings_converter.h"
#include "src/browser/script_download_record.h"

namespace brindlex {
namespace {

// The key of the link from an engine item to its script object: its address.
const char kScriptDownloadLinkKey = 0;

// Owned by the engine item: lets native code find the item's script object while both live.
class ScriptDownloadLink : public base::SupportsUserData::Data {
 public:
  explicit ScriptDownloadLink(ScriptDownload* download) : download_(download) {}
  ScriptDownload* download() const { return download_; }
  // The item owns the link, so the link can outlast the script object. Clearing it keeps
  // FromEngineDownload() from returning a destroyed object.
  void Clear() { download_ = nullptr; }

 private:
  ScriptDownload* download_;
};

// Null if the item never had a script object. The cast holds because the key is private to this
// file and only a ScriptDownloadLink is stored under it.
ScriptDownloadLink* LinkOf(content::DownloadItem* item) {
  return static_cast<ScriptDownloadLink*>(item->GetUserData(&kScriptDownloadLinkKey));
}

}  // namespace

std::string_view DownloadStateName(content::DownloadItem::State state) {
  using State = content::DownloadItem::State;
  switch (state) {
    case State::kInProgress:
      return kDownloadStateProgressing;
    case State::kComplete:
      return kDownloadStateCompleted;
    case State::kCancelled:
      return kDownloadStateCancelled;
    case State::kInterrupted:
      return kDownloadStateInterrupted;
  }
  // Reached only for a value outside the cases above. The switch has no default, so a compiler can
  // warn when a new state is not handled.
  return {};
}

// static
ScriptDownload* ScriptDownload::FromEngineDownload(content::DownloadItem* item) {
  // Accepts a null item. The result is also null when the link remains but its object has been
  // destroyed.
  ScriptDownloadLink* link = item ? LinkOf(item) : nullptr;
  return link ? link->download() : nullptr;
}

// static
v8::Local<v8::Object> ScriptDownload::ForEngineDownload(v8::Isolate* isolate,
                                                        content::DownloadItem* item) {
  if (ScriptDownload* existing = FromEngineDownload(item)) {
    v8::Local<v8::Object> wrapper = existing->GetWrapper();
    // An empty wrapper means it has been collected although its object still exists. Such an
    // object cannot be handed out again, so a new one is made below and takes over the link.
    if (!wrapper.IsEmpty())
      return wrapper;
  }
  // The class builds on the emitter's template, which is where on() and once() come from.
  v8::Local<v8::FunctionTemplate> class_template =
      GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr, &BuildClassTemplate,
                               GetEmitterObjectTemplate(isolate));
  auto* download = new ScriptDownload(item);
  v8::Local<v8::Object> wrapper;
  // Until this succeeds no wrapper owns the object, so a failure must delete it here. Its
  // destructor then undoes what the constructor registered and removes the item from its session.
  if (!download->CreateWrapper(isolate, class_template).ToLocal(&wrapper)) {
    delete download;
    return {};
  }
  // Closes a deliberate cycle: the wrapper owns the object and the object holds the wrapper.
  // Without it a script that drops the item would lose its listeners, and collecting the wrapper
  // would remove a running download.
  download->self_reference_.Reset(isolate, wrapper);
  return wrapper;
}

// The item must not be null, unlike for FromEngineDownload(). All three registrations happen here,
// so even an object whose wrapper fails is undone by its destructor alone.
ScriptDownload::ScriptDownload(content::DownloadItem* item) : item_(item) {
  item_->AddObserver(this);
  item_->SetUserData(&kScriptDownloadLinkKey, std::make_unique<ScriptDownloadLink>(this));
  // Gives the item its record from the start; the save path and dialog options set by the script
  // go there.
  ScriptDownloadAttach(item_);
}

ScriptDownload::~ScriptDownload() {
  // The engine destroyed the item first, so there is nothing left to unregister from.
  if (!item_)
    return;
  // Comes before Remove() below, so that removing the item cannot call back into an object that is
  // being destroyed.
  item_->RemoveObserver(this);
  // The link may by now belong to a newer object made for the same item, and that one must stay
  // findable.
  if (ScriptDownloadLink* link = LinkOf(item_); link && link->download() == this)
    link->Clear();
  // Nothing of the script's watches the download any more: it leaves the session's downloads.
  item_->Remove();
}

// static
void ScriptDownload::BuildClassTemplate(v8::Isolate* isolate,
                                        v8::Local<v8::FunctionTemplate> class_template) {
  // The save path is offered both as a pair of methods and as a property, served by the same two
  // functions.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kDownloadItemTypeName)
      .SetMethod(kDownloadPauseMethod, &ScriptDownload::Pause)
      .SetMethod(kDownloadIsPausedMethod, &ScriptDownload::IsPaused)
      .SetMethod(kDownloadResumeMethod, &ScriptDownload::Resume)
      .SetMethod(kDownloadCanResumeMethod, &ScriptDownload::CanResume)
      .SetMethod(kDownloadCancelMethod, &ScriptDownload::Cancel)
      .SetMethod(kDownloadGetReceivedBytesMethod, &ScriptDownload::GetReceivedBytes)
      .SetMethod(kDownloadGetTotalBytesMethod, &ScriptDownload::GetTotalBytes)
      .SetMethod(kDownloadGetMimeTypeMethod, &ScriptDownload::GetMimeType)
      .SetMethod(kDownloadHasUserGestureMethod, &ScriptDownload::HasUserGesture)
      .SetMethod(kDownloadGetFilenameMethod, &ScriptDownload::GetFilename)
      .SetMethod(kDownloadGetContentDispositionMethod, &ScriptDownload::GetContentDisposition)
      .SetMethod(kDownloadGetUrlMethod, &ScriptDownload::GetUrl)
      .SetMethod(kDownloadGetUrlChainMethod, &ScriptDownload::GetUrlChain)
      .SetMethod(kDownloadGetStateMethod, &ScriptDownload::GetState)
      .SetMethod(kDownloadIsDoneMethod, &ScriptDownload::IsDone)
      .SetMethod(kDownloadSetSavePathMethod, &ScriptDownload::SetSavePath)
      .SetMethod(kDownloadGetSavePathMethod, &ScriptDownload::GetSavePathText)
      .SetProperty(kDownloadSavePathProperty, &ScriptDownload::GetSavePathText,
                   &ScriptDownload::SetSavePath)
      .SetMethod(kDownloadSetSaveDialogOptionsMethod, &ScriptDownload::SetSaveDialogOptions)
      .SetMethod(kDownloadGetSaveDialogOptionsMethod, &ScriptDownload::GetSaveDialogOptions)
      .SetMethod(kDownloadGetLastModifiedTimeMethod, &ScriptDownload::GetLastModifiedTime)
      .SetMethod(kDownloadGetETagMethod, &ScriptDownload::GetETag)
      .SetMethod(kDownloadGetStartTimeMethod, &ScriptDownload::GetStartTime);
}

// Throwing only sets a pending exception; control still returns to the caller. Each caller must
// therefore test for null and return at once. The false, 0 or empty value it returns then is not
// seen by the script, which gets the exception.
content::DownloadItem* ScriptDownload::LiveItem(v8_helpers::Arguments* arguments) {
  if (!item_)
    arguments->ThrowError(kDownloadGoneError);
  return item_;
}

void ScriptDownload::Pause(v8_helpers::Arguments* arguments) {
  if (content::DownloadItem* item = LiveItem(arguments))
    item->Pause();
}

bool ScriptDownload::IsPaused(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  return item && item->IsPaused();
}

void ScriptDownload::Resume(v8_helpers::Arguments* arguments) {
  if (content::DownloadItem* item = LiveItem(arguments))
    item->Resume();
}

bool ScriptDownload::CanResume(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  return item && item->CanResume();
}

void ScriptDownload::Cancel(v8_helpers::Arguments* arguments) {
  if (content::DownloadItem* item = LiveItem(arguments))
    item->Cancel();
}

double ScriptDownload::GetReceivedBytes(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  // Script numbers are doubles, so counts past the 32-bit range survive, and every whole number up
  // to 2^53 stays exact.
  return item ? static_cast<double>(item->GetReceivedBytes()) : 0;
}

double ScriptDownload::GetTotalBytes(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  return item ? static_cast<double>(item->GetTotalBytes()) : 0;
}

std::string ScriptDownload::GetMimeType(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  return item ? item->GetMimeType() : std::string();
}

bool ScriptDownload::HasUserGesture(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  return item && item->HasUserGesture();
}

// Works the name out on each call from what the server and the URL say, with
// kDownloadDefaultFileName as the fallback. It does not look at the save path, so setting one
// leaves this name unchanged.
std::string ScriptDownload::GetFilename(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  if (!item)
    return std::string();
  return net::GenerateFileName(item->GetURL().href(), item->GetContentDisposition(),
                               /*referrer_charset=*/"", item->GetSuggestedFilename(),
                               item->GetMimeType(), kDownloadDefaultFileName)
      .value();
}

std::string ScriptDownload::GetContentDisposition(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  return item ? item->GetContentDisposition() : std::string();
}

std::string ScriptDownload::GetUrl(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  return item ? item->GetURL().href() : std::string();
}

// Keeps the order in which the engine lists the URLs.
std::vector<std::string> ScriptDownload::GetUrlChain(v8_helpers::Arguments* arguments) {
  std::vector<std::string> chain;
  if (content::DownloadItem* item = LiveItem(arguments)) {
    for (const url::Url& url : item->GetUrlChain())
      chain.push_back(url.href());
  }
  return chain;
}

std::string ScriptDownload::GetState(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  return item ? std::string(DownloadStateName(item->GetState())) : std::string();
}

bool ScriptDownload::IsDone(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  return item && item->IsDone();
}

// Does not go through LiveItem(), so it works without the item too and then changes only the copy
// kept here.
void ScriptDownload::SetSavePath(v8_helpers::Arguments* arguments) {
  base::FilePath path;
  v8::Local<v8::Value> value = arguments->PeekNext();
  // A missing argument gives an empty handle, which must be ruled out before value-> is used.
  // Missing, null and undefined skip the conversion and leave the path empty, which clears the
  // setting. A value that cannot be converted throws and leaves the earlier path in place.
  if (!value.IsEmpty() && !value->IsNullOrUndefined() &&
      !FilePathFromValue(arguments->isolate(), value, &path)) {
    arguments->ThrowTypeError(kDownloadSavePathError);
    return;
  }
  // Copied before the move below hands the path to the item's record.
  save_path_ = path;
  if (item_)
    ScriptDownloadSetSavePath(item_, std::move(path));
}

// While the item has a record, that record wins over save_path_, which may be older. The member
// answers only when the item or its record is absent.
base::FilePath ScriptDownload::GetSavePath() const {
  // The delegate records the path the user chose in the item's record.
  if (item_) {
    if (const ScriptDownloadRecord* record = ScriptDownloadFromEngineDownload(item_))
      return record->save_path();
  }
  return save_path_;
}

std::string ScriptDownload::GetSavePathText() {
  return GetSavePath().value();
}

void ScriptDownload::SetSaveDialogOptions(v8_helpers::Arguments* arguments,
                                          v8::Local<v8::Value> options) {
  FileDialogSettings settings;
  // Options are converted into a local first, so a bad value throws without disturbing those set
  // before.
  if (!ScriptToDialogOptions(arguments->isolate(), options, &settings)) {
    arguments->ThrowTypeError(kDownloadDialogOptionsError);
    return;
  }
  // This copy is the one GetSaveDialogOptions() reads, with or without the item; the record gets
  // the moved original.
  save_dialog_options_ = settings;
  if (item_)
    ScriptDownloadAttach(item_)->set_save_dialog_options(std::move(settings));
}

v8::Local<v8::Value> ScriptDownload::GetSaveDialogOptions(v8::Isolate* isolate) {
  return DialogOptionsToScript(isolate, save_dialog_options_);
}

std::string ScriptDownload::GetLastModifiedTime(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  return item ? item->GetLastModifiedTime() : std::string();
}

std::string ScriptDownload::GetETag(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  return item ? item->GetETag() : std::string();
}

double ScriptDownload::GetStartTime(v8_helpers::Arguments* arguments) {
  content::DownloadItem* item = LiveItem(arguments);
  // An unset start time is reported as 0 without converting it. Otherwise the result is in seconds
  // with a fraction: a start 1.5 seconds after the Unix epoch gives 1.5.
  if (!item || item->GetStartTime().is_null())
    return 0;
  return item->GetStartTime().InSecondsFSinceUnixEpoch();
}

void ScriptDownload::OnDownloadUpdated(content::DownloadItem* item) {
  if (item->IsDone()) {
    // The event goes out before the pin is released, so the wrapper and its listeners are still
    // held when it is sent. Cancelled and interrupted downloads also arrive here if the engine
    // counts them as done; the state name tells them apart.
    Emit(kDownloadDoneEvent, item->GetState());
    self_reference_.Reset();
    return;
  }
  Emit(kDownloadUpdatedEvent, item->GetState());
}

void ScriptDownload::OnDownloadDestroyed(content::DownloadItem* item) {
  // Has to run while item_ is still set, because GetSavePath() reaches the record through it. If
  // the user chose /tmp/a.bin in the dialog and the script set no path, only the record knows it;
  // after the next line the empty save_path_ would be returned.
  save_path_ = GetSavePath();
  // From here LiveItem() throws, and the destructor leaves the item alone.
  item_ = nullptr;
  // No more events can come, so the wrapper may be collected once the script lets go of it.
  self_reference_.Reset();
}

void ScriptDownload::Emit(std::string_view event_name, content::DownloadItem::State state) {
  RunWithWrapper([&](v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
    ScriptEvent event = CreateScriptEvent(isolate);
    // If the event object cannot be made, this event is dropped and no listener runs.
    if (event.IsEmpty())
      return;
    // Listeners get the event object first and the state name second, as in (event, state).
    EmitEventWithArguments(isolate, wrapper, event_name, event.wrapper,
                           {v8_helpers::StringToV8(isolate, DownloadStateName(state))});
  });
}

}  // namespace brindlex
