#include "src/bindings/tracked_script_object.h"

#include <memory>

namespace brindlex {
namespace {

// The address is the key under which a native counterpart carries the id of its script object.
constexpr char kTrackedIdKey = 0;

class TrackedIdUserData : public base::SupportsUserData::Data {
 public:
  explicit TrackedIdUserData(int32_t id) : id_(id) {}
  int32_t id() const { return id_; }

 private:
  const int32_t id_;
};

}  // namespace

TrackedScriptObject::TrackedScriptObject() = default;

TrackedScriptObject::~TrackedScriptObject() {
  // Before anything else goes: from here on no closure or map finds the object.
  weak_factory_.InvalidateWeakPtrs();
}

base::OnceClosure TrackedScriptObject::GetDestroyClosure() {
  // Captured rather than bound: a bound weak receiver would make the callback a method call.
  return base::BindOnce([object = GetWeakPtr()]() {
    if (TrackedScriptObject* alive = object.get())
      delete alive;
  });
}

void TrackedScriptObject::AttachIdTo(base::SupportsUserData* native) const {
  CHECK(native);
  native->SetUserData(&kTrackedIdKey, std::make_unique<TrackedIdUserData>(id_));
}

int32_t TrackedScriptObject::IdOf(const base::SupportsUserData* native) {
  if (!native)
    return kNoId;
  auto* data = static_cast<TrackedIdUserData*>(native->GetUserData(&kTrackedIdKey));
  return data ? data->id() : kNoId;
}

}  // namespace brindlex
