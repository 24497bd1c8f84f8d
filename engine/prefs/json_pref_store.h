// JsonPrefStore: preference values kept in a JSON file (one object at the top).
//
//   auto store = std::make_unique<prefs::JsonPrefStore>(path,
//   base::ThreadPool::CreateSequencedTaskRunner()); store->ReadPrefs();                       //
//   synchronous: the file as it is now store->SetValue("intl.app_locale", base::Value("en-GB")); //
//   written soon store->CommitPendingWrite();              // written now (at shutdown)
//
// Reading: a missing file, an unreadable one, one that is not JSON or whose top is not an object
// all read as an empty store; the reason is logged. A file that holds something but cannot be
// used is first moved aside to `<name>.bad` (replacing an older one), so that the next write does
// not destroy what a person might still recover.
//
// Writing: every change schedules one write, coalesced with the changes that follow it, on the
// owner's current task runner; the write itself runs on `file_task_runner`: the values are
// serialised on the owner's thread and the text is written atomically there (temporary file in
// the same folder, flushed, renamed over the file). A write that fails is logged; the values
// stay in memory and the next write tries again.
//
// A store with an empty path keeps its values in memory only: it reads and writes nothing.
//
// Threading: the store belongs to the thread that made it, which needs a current default task
// runner for the scheduled writes (without one, only CommitPendingWrite() writes). Destroying
// the store commits what is pending.
#ifndef ENGINE_PREFS_JSON_PREF_STORE_H_
#define ENGINE_PREFS_JSON_PREF_STORE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/base/task_runner.h"
#include "engine/base/values.h"
#include "engine/base/weak_ptr.h"

namespace prefs {

enum class PrefReadError {
  kNone,
  kNoFile,
  kUnreadable,
  kTooLarge,
  kJsonParse,
  kNotAnObject,
};

// A preference file larger than this is not read (and counts as unusable).
inline constexpr size_t kMaxPrefFileSize = 16 * 1024 * 1024;
// Appended to the name of a file that was moved aside.
inline constexpr std::string_view kBadPrefFileSuffix = ".bad";

class JsonPrefStore {
 public:
  JsonPrefStore(base::FilePath path, std::shared_ptr<base::SequencedTaskRunner> file_task_runner);
  JsonPrefStore(const JsonPrefStore&) = delete;
  JsonPrefStore& operator=(const JsonPrefStore&) = delete;
  ~JsonPrefStore();

  // Replaces the values with the file's; blocks on the disk. When there was no usable file, the
  // next commit writes one (an unreadable file is left alone: it may only be locked for now).
  // First removes what killed writers left in the file's folder
  // (base::DeleteStaleAtomicWriteFiles()).
  PrefReadError ReadPrefs();

  const base::Value* GetValue(std::string_view name) const;
  void SetValue(std::string_view name, base::Value value, uint32_t flags);
  void RemoveValue(std::string_view name, uint32_t flags);

  // Writes the values now when anything changed since the last write; `done` runs on this thread
  // once the file has been written (or the write failed), or at once when there was nothing to do.
  void CommitPendingWrite(base::OnceClosure done = {});
  bool has_pending_write() const { return pending_write_; }

  const base::FilePath& path() const { return path_; }
  const base::Value::Dict& values() const { return values_; }

 private:
  PrefReadError ReadFile();
  void ScheduleWrite();
  void RunScheduledWrite();

  const base::FilePath path_;
  const std::shared_ptr<base::SequencedTaskRunner> file_task_runner_;
  base::Value::Dict values_;
  bool pending_write_ = false;
  bool write_scheduled_ = false;
  base::WeakPtrFactory<JsonPrefStore> weak_factory_{this};
};

}  // namespace prefs

#endif  // ENGINE_PREFS_JSON_PREF_STORE_H_
