/*
 * Loads one dictionary of values from a JSON file, changes it in memory and writes it back whole.
 * A change that takes effect sets pending_write_ and posts at most one task to the current thread;
 * that task, a direct commit or the destructor serialises the values and hands the text to the
 * file runner. The values are thus touched on the owner's thread alone, and the file runner gets a
 * path and a finished text.
 */
#include "engine/prefs/json_pref_store.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/base/file.h"
#include "engine/base/files.h"
#include "engine/base/json_reader.h"
#include "engine/base/json_writer.h"
#include "engine/base/logging.h"

namespace prefs {

namespace {

// Runs on the file runner and is bound to a path and a text, not to the store, so it may run after
// the store is gone.
void WriteText(const base::FilePath& path, const std::string& text) {
  if (!base::WriteFileAtomically(path, text)) {
    LOG(ERROR) << "cannot write the preference file " << path.value() << ": "
               << base::File::ErrorToString(base::File::GetLastFileError());
  }
}

// Keeps an unusable file for a person to look at; the store starts empty either way.
void MoveAside(const base::FilePath& path) {
  const base::FilePath aside(path.value() + std::string(kBadPrefFileSuffix));
  if (!base::Move(path, aside))
    LOG(ERROR) << "cannot move the unusable preference file " << path.value() << " aside";
}

}  // namespace

JsonPrefStore::JsonPrefStore(base::FilePath path,
                             std::shared_ptr<base::SequencedTaskRunner> file_task_runner)
    : path_(std::move(path)), file_task_runner_(std::move(file_task_runner)) {
  CHECK(file_task_runner_) << "a preference file needs a runner to write on ";
}

// The write is only posted here and reaches the disk when the file runner gets to it, so that
// runner must still run tasks after the store is gone.
JsonPrefStore::~JsonPrefStore() {
  CommitPendingWrite();
}

// After a failed read only the flag is set and no task is posted, so a replacement file waits for
// the next change, commit or destruction.
PrefReadError JsonPrefStore::ReadPrefs() {
  // Start-up is when a write that a kill cut short is found; nothing else would ever remove it.
  if (!path_.empty()) {
    if (const int deleted = base::DeleteStaleAtomicWriteFiles(path_.DirName()))
      LOG(INFO) << "removed " << deleted << " unfinished writes in " << path_.DirName().value();
  }
  const PrefReadError error = ReadFile();
  // The file on the disk does not hold what the store holds (nothing, or something unusable that
  // was moved aside): the next commit writes it.
  if (error != PrefReadError::kNone && error != PrefReadError::kUnreadable && !path_.empty())
    pending_write_ = true;
  return error;
}

PrefReadError JsonPrefStore::ReadFile() {
  // Cleared before the checks, so every early return leaves the store empty.
  values_.clear();
  if (path_.empty())
    return PrefReadError::kNoFile;
  if (!base::PathExists(path_)) {
    LOG(INFO) << "no preference file yet at " << path_.value() << "; starting empty";
    return PrefReadError::kNoFile;
  }
  std::string text;
  if (!base::ReadFileToStringWithMaxSize(path_, &text, kMaxPrefFileSize)) {
    // The text read before the failure tells the two cases apart: at 16777216 bytes or more the
    // file counts as too large, below that as unreadable, and only the former is moved aside.
    const bool too_large = text.size() >= kMaxPrefFileSize;
    LOG(ERROR) << "the preference file " << path_.value()
               << (too_large ? " is too large" : " cannot be read") << "; starting empty";
    if (!too_large)
      return PrefReadError::kUnreadable;
    MoveAside(path_);
    return PrefReadError::kTooLarge;
  }
  base::JSONReader::Result parsed = base::JSONReader::ReadAndReturnValueWithError(text);
  if (!parsed.has_value()) {
    LOG(ERROR) << "the preference file " << path_.value() << " is not JSON ("
               << parsed.error_message << "); starting empty";
    MoveAside(path_);
    return PrefReadError::kJsonParse;
  }
  if (!parsed.value->is_dict()) {
    LOG(ERROR) << "the preference file " << path_.value()
               << " does not hold an object; starting empty";
    MoveAside(path_);
    return PrefReadError::kNotAnObject;
  }
  values_ = std::move(*parsed.value).TakeDict();
  return PrefReadError::kNone;
}

const base::Value* JsonPrefStore::GetValue(std::string_view name) const {
  return values_.FindByDottedPath(name);
}

void JsonPrefStore::SetValue(std::string_view name, base::Value value, uint32_t flags) {
  const base::Value* current = values_.FindByDottedPath(name);
  if (current && *current == value)
    return;
  if (!values_.SetByDottedPath(name, std::move(value))) {
    LOG(ERROR) << "the preference " << name << " lies under a value that is not an object";
    return;
  }
  ScheduleWrite();
}

void JsonPrefStore::RemoveValue(std::string_view name, uint32_t flags) {
  if (values_.RemoveByDottedPath(name))
    ScheduleWrite();
}

void JsonPrefStore::ScheduleWrite() {
  // Set before the early return, so a change made without a current task runner is still found by
  // a later commit or the destructor.
  pending_write_ = true;
  if (write_scheduled_ || !base::SingleThreadTaskRunner::HasCurrentDefault())
    return;
  // The flag takes the result of the post, so after a refused one the next change tries again.
  write_scheduled_ = base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(&JsonPrefStore::RunScheduledWrite, weak_factory_.GetWeakPtr()));
}

void JsonPrefStore::RunScheduledWrite() {
  write_scheduled_ = false;
  CommitPendingWrite();
}

void JsonPrefStore::CommitPendingWrite(base::OnceClosure done) {
  if (path_.empty())
    pending_write_ = false;
  if (!pending_write_) {
    if (done)
      std::move(done).Run();
    return;
  }
  // Cleared before the write is posted: a change made while the file runner is busy sets it again
  // and gets a write of its own.
  pending_write_ = false;
  std::optional<std::string> text = base::JSONWriter::WriteJson(
      base::Value(values_.Clone()), base::JSONWriter::OPTIONS_PRETTY_PRINT);
  if (!text) {
    LOG(ERROR) << "the preferences for " << path_.value() << " cannot be written as JSON";
    if (done)
      std::move(done).Run();
    return;
  }
  base::OnceClosure write = base::BindOnce(&WriteText, path_, std::move(*text));
  if (done) {
    file_task_runner_->PostTaskAndReply(FROM_HERE, std::move(write), std::move(done));
  } else if (!file_task_runner_->PostTask(FROM_HERE, std::move(write))) {
    LOG(ERROR) << "the preferences for " << path_.value() << " were not written: no file runner";
  }
}

}  // namespace prefs
