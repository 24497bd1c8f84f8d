// ScriptDownload: the script object of one download of a session (a "DownloadItem"): the main
// script watches its progress through its events, pauses, resumes and cancels it, reads what the
// engine knows of it, and says where the file goes, by a save path set before the engine chooses
// the target or by the options of the save dialog shown otherwise (docs/api/sessions.md).
//
//   session.on('will-download', (event, item) => {
//     item.setSavePath('/tmp/file.bin');
//     item.on('updated', (event, state) => console.log(state, item.getReceivedBytes()));
//     item.once('done', (event, state) => console.log(state));
//   });
//
// Events: kDownloadUpdatedEvent while the download goes on, kDownloadDoneEvent once it ended
// (again for every later change), each with its state's name (DownloadStateName).
//
// What the script says of the download lives in the item's ScriptDownloadRecord, which the
// session's download delegate reads; once the engine's item is gone the object keeps its own copy,
// so that its save path and dialog options can still be read. Every member that asks the engine
// throws kDownloadGoneError then.
//
// Ownership: its wrapper owns it. It pins its wrapper while the download runs, so that its
// listeners stay however the script lets go of it, and lets go at the first done event or when
// the engine destroys the item. When the wrapper is collected while the item lives, the item is
// removed from its session's downloads. Threading: the main thread.
#ifndef SRC_API_DOWNLOAD_ITEM_OBJECT_H_
#define SRC_API_DOWNLOAD_ITEM_OBJECT_H_

#include <v8.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/content/download_item.h"
#include "engine/v8/arguments.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/browser/dialog_settings.h"

namespace brindlex {

inline constexpr char kDownloadItemTypeName[] = "DownloadItem";

// The state names of the events and of the state getter; empty for a state none stands for.
std::string_view DownloadStateName(content::DownloadItem::State state);

class ScriptDownload : public WrappedNativeObject, private content::DownloadItem::Observer {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kDownloadItemTypeName};

  // The object of `item`, made (and pinned) when it has none; empty when the engine cannot make
  // the wrapper. Call it in a handle scope with a context of `isolate` entered.
  static v8::Local<v8::Object> ForEngineDownload(v8::Isolate* isolate, content::DownloadItem* item);
  // The object of `item`, or null.
  static ScriptDownload* FromEngineDownload(content::DownloadItem* item);

  ScriptDownload(const ScriptDownload&) = delete;
  ScriptDownload& operator=(const ScriptDownload&) = delete;
  ~ScriptDownload() override;

  // (path) The file the download goes to; null or undefined clear it.
  void SetSavePath(v8_helpers::Arguments* arguments);
  base::FilePath GetSavePath() const;

 private:
  explicit ScriptDownload(content::DownloadItem* item);

  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // The engine's item, or null after throwing kDownloadGoneError through `arguments`.
  content::DownloadItem* LiveItem(v8_helpers::Arguments* arguments);

  void Pause(v8_helpers::Arguments* arguments);
  bool IsPaused(v8_helpers::Arguments* arguments);
  void Resume(v8_helpers::Arguments* arguments);
  bool CanResume(v8_helpers::Arguments* arguments);
  void Cancel(v8_helpers::Arguments* arguments);
  double GetReceivedBytes(v8_helpers::Arguments* arguments);
  double GetTotalBytes(v8_helpers::Arguments* arguments);
  std::string GetMimeType(v8_helpers::Arguments* arguments);
  bool HasUserGesture(v8_helpers::Arguments* arguments);
  std::string GetFilename(v8_helpers::Arguments* arguments);
  std::string GetContentDisposition(v8_helpers::Arguments* arguments);
  std::string GetUrl(v8_helpers::Arguments* arguments);
  std::vector<std::string> GetUrlChain(v8_helpers::Arguments* arguments);
  std::string GetState(v8_helpers::Arguments* arguments);
  bool IsDone(v8_helpers::Arguments* arguments);
  std::string GetSavePathText();
  void SetSaveDialogOptions(v8_helpers::Arguments* arguments, v8::Local<v8::Value> options);
  v8::Local<v8::Value> GetSaveDialogOptions(v8::Isolate* isolate);
  std::string GetLastModifiedTime(v8_helpers::Arguments* arguments);
  std::string GetETag(v8_helpers::Arguments* arguments);
  double GetStartTime(v8_helpers::Arguments* arguments);

  // content::DownloadItem::Observer:
  void OnDownloadUpdated(content::DownloadItem* item) override;
  void OnDownloadDestroyed(content::DownloadItem* item) override;

  void Emit(std::string_view event_name, content::DownloadItem::State state);

  content::DownloadItem* item_;
  // Kept here once the item is gone (while it lives, its record holds them).
  base::FilePath save_path_;
  FileDialogSettings save_dialog_options_;
  // The wrapper, held strongly while the download runs.
  v8::Global<v8::Object> self_reference_;
};

}  // namespace brindlex

#endif  // SRC_API_DOWNLOAD_ITEM_OBJECT_H_
