// TrackedScriptObject: the base of script-visible native objects that carry a numeric id, by
// which other code (and other processes) name them and find them again, and that native code may
// destroy on request.
//
//   class Contents : public TrackedScriptObject, public WrappedNativeObject {
//    public:
//     static constexpr v8_helpers::WrapperInfo kWrapperInfo = {"Contents"};
//     void BindToWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) override {
//       live_contents().Add(this);          // gives the object its id
//       AttachIdTo(page_);                  // so that the page's native side knows the id too
//       WrappedNativeObject::BindToWrapper(isolate, wrapper);
//     }
//     static TrackedScriptObjectMap<Contents>& live_contents();
//   };
//
// Every tracked object is an ExitCleanupObject: if its wrapper is still alive when the script
// environment ends, exit clean-up deletes it. Its weak pointers are invalidated before anything
// else of the base is torn down, so a destroy closure that runs late does nothing.
//
// Threading: made, used and destroyed on the main thread (the thread that runs its script). A
// destroy closure may be posted there from anywhere; it must run there.
#ifndef SRC_BINDINGS_TRACKED_SCRIPT_OBJECT_H_
#define SRC_BINDINGS_TRACKED_SCRIPT_OBJECT_H_

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/logging.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/weak_ptr.h"
#include "src/bindings/exit_cleanup_object.h"

namespace brindlex {

class TrackedScriptObject : public ExitCleanupObject {
 public:
  // The id that no tracked object has.
  static constexpr int32_t kNoId = 0;

  TrackedScriptObject(const TrackedScriptObject&) = delete;
  TrackedScriptObject& operator=(const TrackedScriptObject&) = delete;
  // Invalidates the weak pointers first, then leaves the exit-cleanup list.
  ~TrackedScriptObject() override;

  int32_t id() const { return id_; }

  base::WeakPtr<TrackedScriptObject> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  // A closure that deletes this object when it runs, or does nothing when the object is already
  // gone. Run it on the main thread.
  base::OnceClosure GetDestroyClosure();

  // Stores this object's id on `native` (the native counterpart it stands for), replacing any id
  // stored there before.
  void AttachIdTo(base::SupportsUserData* native) const;
  // The id stored on `native`; kNoId when `native` is null or carries none.
  static int32_t IdOf(const base::SupportsUserData* native);

 protected:
  // Id kNoId until the deriving class assigns one.
  TrackedScriptObject();

  void set_id(int32_t id) { id_ = id; }

 private:
  template <typename T>
  friend class TrackedScriptObjectMap;

  int32_t id_ = kNoId;
  base::WeakPtrFactory<TrackedScriptObject> weak_factory_{this};
};

// The live objects of one tracked class, by id. Add() gives an object the next id of the class
// (1, 2, ...; never reused); an object reads as not found from the moment its destruction starts.
//
// Threading: on the main thread.
template <typename T>
class TrackedScriptObjectMap {
  static_assert(std::derived_from<T, TrackedScriptObject>);

 public:
  TrackedScriptObjectMap() = default;
  TrackedScriptObjectMap(const TrackedScriptObjectMap&) = delete;
  TrackedScriptObjectMap& operator=(const TrackedScriptObjectMap&) = delete;

  // Gives `object` the next id and records it; answers the id. An object is added once.
  int32_t Add(T* object) {
    CHECK(object);
    CHECK_EQ(object->id(), TrackedScriptObject::kNoId) << "a tracked object is added twice ";
    CHECK_LT(last_id_, std::numeric_limits<int32_t>::max()) << "tracked object ids ran out ";
    PruneWhenDue();
    const int32_t id = ++last_id_;
    object->set_id(id);
    objects_[id] = object->GetWeakPtr();
    return id;
  }

  // The live object with `id`, or null.
  T* Find(int32_t id) const {
    auto it = objects_.find(id);
    if (it == objects_.end())
      return nullptr;
    return static_cast<T*>(it->second.get());
  }

  void Remove(int32_t id) { objects_.erase(id); }

  // Every live object, by increasing id.
  std::vector<T*> GetAll() const {
    std::vector<T*> all;
    for (const auto& [id, object] : objects_) {
      if (TrackedScriptObject* live = object.get())
        all.push_back(static_cast<T*>(live));
    }
    return all;
  }

 private:
  // Drops the entries of objects that are gone, so that the map does not grow without bound;
  // each time the map has doubled, so that adding stays cheap on average.
  void PruneWhenDue() {
    if (objects_.size() < prune_threshold_)
      return;
    std::erase_if(objects_, [](const auto& entry) { return !entry.second; });
    prune_threshold_ = std::max(kMinimumPruneThreshold, 2 * objects_.size());
  }

  static constexpr size_t kMinimumPruneThreshold = 16;

  int32_t last_id_ = TrackedScriptObject::kNoId;
  size_t prune_threshold_ = kMinimumPruneThreshold;
  std::map<int32_t, base::WeakPtr<TrackedScriptObject>> objects_;
};

}  // namespace brindlex

#endif  // SRC_BINDINGS_TRACKED_SCRIPT_OBJECT_H_
