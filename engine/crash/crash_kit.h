// The crash-reporting kit: what every process keeps so that a crash report can say where and in
// what state the process was.
//
// Annotations are named text values with a fixed capacity, kept in the process's annotation
// list. The kit keeps a pointer to every annotation (and to its name) from construction until
// destruction, so both must stay where they are in memory for that long: annotations are meant
// to be statics or entries of containers whose elements never move.
//
//   static crash_kit::StringAnnotation<16> process_type("ptype");
//   process_type.Set("renderer");   // cut to the capacity
//
// The embedder supplies a CrashReporterClient (product identity, dump location, extra
// annotations, which process types report), installs it with SetCrashReporterClient() and starts
// the kit's client for the process with CrashKitStartClient(). CrashKitDumpWithoutCrash() writes
// a report on request: the client's product, version and extras and every annotation with a
// value, as one JSON file in the client's dump location.
//
// Threading: the annotation list and the installed client are guarded; any thread may register,
// read or report. An annotation's value is not locked: one thread at a time sets it (the crash
// keys' owners keep to the thread that runs the application's script).
#ifndef ENGINE_CRASH_CRASH_KIT_H_
#define ENGINE_CRASH_CRASH_KIT_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/crash/crash_report.h"

namespace crash_kit {

// One annotation: a name and a value of at most capacity() bytes, stored in `buffer`.
class Annotation {
 public:
  Annotation(const Annotation&) = delete;
  Annotation& operator=(const Annotation&) = delete;
  // Leaves the process's annotation list.
  ~Annotation();

  // The name as given at construction; the kit holds the pointer.
  const char* name() const { return name_; }
  size_t capacity() const { return capacity_; }
  std::string_view value() const { return {buffer_, size_}; }
  // A value of size 0 is "not set": reports leave it out.
  bool is_set() const { return size_ != 0; }

  // Stores the first capacity() bytes of `value`.
  void Set(std::string_view value);
  void Clear() { size_ = 0; }

 protected:
  // Joins the process's annotation list. `name` and `buffer` (of `capacity` bytes) outlive this
  // object and stay in place.
  Annotation(const char* name, char* buffer, size_t capacity);

 private:
  const char* const name_;
  char* const buffer_;
  const size_t capacity_;
  size_t size_ = 0;
};

// An annotation that holds its own storage of `Capacity` bytes.
template <size_t Capacity>
class StringAnnotation final : public Annotation {
 public:
  explicit StringAnnotation(const char* name) : Annotation(name, storage_, Capacity) {}

 private:
  char storage_[Capacity];
};

// A (name, value) pair of every annotation in the list that has a value, in registration order.
std::vector<std::pair<std::string, std::string>> AnnotationsWithValues();

// What the kit asks the embedder. Called on any thread that reports.
class CrashReporterClient {
 public:
  virtual ~CrashReporterClient() = default;

  // The product name and version that reports carry, for the executable at `executable_path`.
  virtual void GetProductInfo(const base::FilePath& executable_path,
                              std::u16string* product_name,
                              std::u16string* version) = 0;
  // Where reports are written; false when there is no such place (nothing is written then).
  virtual bool GetDumpLocation(base::FilePath* path) = 0;
  // Adds the embedder's extra annotations to `annotations`.
  virtual void GetAnnotations(std::map<std::string, std::string>* annotations) = 0;
  // Whether a child process of `process_type` reports its crashes.
  virtual bool ReportsProcessType(std::string_view process_type) = 0;
};

// Installs `client` (not owned; it lives until the process ends, or until replaced) as the
// process's client. Null uninstalls.
void SetCrashReporterClient(CrashReporterClient* client);
CrashReporterClient* GetCrashReporterClient();

// Once per process, before CrashKitStartClient: readies the annotation list. Later calls do
// nothing.
void CrashKitSetUpProcess();

// Starts reporting for this process. `initial_client` is the process that starts the crash
// handler (the main process, or a plain script runtime with a handler of its own): it always
// reports. Any other process reports when the installed client's ReportsProcessType answers
// true for `process_type`. Without an installed client nothing reports. A second call replaces
// the first one's decision. A child process that reports registers with the crash handler named
// on its command line (crash_handler_client.h).
void CrashKitStartClient(bool initial_client, std::string_view process_type);

// Whether the started client reports (false before CrashKitStartClient).
bool CrashKitIsReporting();
// The process type given to CrashKitStartClient ("" before).
std::string CrashKitProcessType();

// Writes a report of the process as it is now, without crashing (crash_report.h, without the
// crash's machine state), into a new file "<pid>-<n>.json" of the client's dump location, made
// when missing. The file's path, or nothing when the process does not
// report, the client has no dump location or the file could not be written.
std::optional<base::FilePath> CrashKitDumpWithoutCrash();

}  // namespace crash_kit

#endif  // ENGINE_CRASH_CRASH_KIT_H_
