// PerIsolateData: what the binding helpers keep for one isolate.
//
//   auto data = std::make_unique<v8_helpers::PerIsolateData>(isolate, task_runner);
//   ...                       // every binding of this isolate finds it with From(isolate)
//   data.reset();             // before isolate->Dispose()
//
// It holds the template caches, keyed by a class's WrapperInfo (templates belong to one isolate,
// so a cache per process would hand one isolate's template to another), and the task runner of
// the thread that runs the isolate, for work that must come back to that thread.
//
// Objects that the garbage collector would free but that live as long as a template (callback
// holders whose function sits on a cached template) register as dispose observers: the engine
// runs no weak callback when an isolate is disposed, so they are told here instead and free
// themselves.
//
// Ownership: the embedder owns it and destroys it before disposing the isolate, on the isolate's
// thread with the isolate entered. Threading: every method runs on the isolate's thread.
#ifndef ENGINE_V8_PER_ISOLATE_DATA_H_
#define ENGINE_V8_PER_ISOLATE_DATA_H_

#include <v8.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include "engine/base/task_runner.h"
#include "engine/v8/wrapper_info.h"

namespace v8_helpers {

class PerIsolateData {
 public:
  // The isolate data slot that holds the pointer; nothing else in the process may use it.
  static constexpr uint32_t kIsolateDataSlot = 0;

  class DisposeObserver {
   public:
    // The isolate is about to go away; free whatever belongs to it. The observer is already
    // unregistered when this runs.
    virtual void OnDisposingIsolate(v8::Isolate* isolate) = 0;

   protected:
    virtual ~DisposeObserver() = default;
  };

  // Attaches to `isolate`, which must have no PerIsolateData yet. `task_runner` runs tasks on the
  // isolate's thread; it may be null where nothing needs to come back to that thread.
  PerIsolateData(v8::Isolate* isolate, std::shared_ptr<base::SingleThreadTaskRunner> task_runner);
  PerIsolateData(const PerIsolateData&) = delete;
  PerIsolateData& operator=(const PerIsolateData&) = delete;
  // Tells the dispose observers, drops the cached templates and detaches from the isolate.
  ~PerIsolateData();

  // The data attached to `isolate`, or null.
  static PerIsolateData* From(v8::Isolate* isolate);

  v8::Isolate* isolate() const { return isolate_; }
  const std::shared_ptr<base::SingleThreadTaskRunner>& task_runner() const { return task_runner_; }

  // Template caches. A Get of a key that was never set answers an empty handle; a second Set
  // replaces the first.
  void SetObjectTemplate(const WrapperInfo* info, v8::Local<v8::ObjectTemplate> object_template);
  v8::Local<v8::ObjectTemplate> GetObjectTemplate(const WrapperInfo* info) const;
  void SetFunctionTemplate(const WrapperInfo* info,
                           v8::Local<v8::FunctionTemplate> function_template);
  v8::Local<v8::FunctionTemplate> GetFunctionTemplate(const WrapperInfo* info) const;

  // The observer must stay alive until it is removed or told.
  void AddDisposeObserver(DisposeObserver* observer);
  void RemoveDisposeObserver(DisposeObserver* observer);

 private:
  v8::Isolate* const isolate_;
  const std::shared_ptr<base::SingleThreadTaskRunner> task_runner_;
  std::map<const WrapperInfo*, v8::Global<v8::ObjectTemplate>> object_templates_;
  std::map<const WrapperInfo*, v8::Global<v8::FunctionTemplate>> function_templates_;
  std::set<DisposeObserver*> dispose_observers_;
};

}  // namespace v8_helpers

#endif  // ENGINE_V8_PER_ISOLATE_DATA_H_
