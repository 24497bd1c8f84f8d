/*
 * Ties one record of template caches and dispose observers to an isolate by storing its own
 * address in an isolate data slot, where From finds it again. The caches hold persistent handles
 * and hand out local ones. Destruction runs in a fixed order: observers, templates, then the slot,
 * so observers can still reach this record through From.
 */
#include "engine/v8/per_isolate_data.h"

#include <utility>

#include "engine/base/logging.h"

namespace v8_helpers {

PerIsolateData::PerIsolateData(v8::Isolate* isolate,
                               std::shared_ptr<base::SingleThreadTaskRunner> task_runner)
    : isolate_(isolate), task_runner_(std::move(task_runner)) {
  CHECK(isolate_);
  // A second instance on the same isolate would overwrite the first one's pointer, so it stops the
  // process here.
  CHECK(!isolate_->GetData(kIsolateDataSlot)) << "the isolate's data slot is already taken ";
  isolate_->SetData(kIsolateDataSlot, this);
}

PerIsolateData::~PerIsolateData() {
  // Observers free themselves, and some remove themselves while doing so: tell a copy.
  while (!dispose_observers_.empty()) {
    // The swap empties the member first. An observer added during a callback lands in the emptied
    // set and is told in the next round of the outer loop.
    std::set<DisposeObserver*> observers;
    observers.swap(dispose_observers_);
    for (DisposeObserver* observer : observers)
      observer->OnDisposingIsolate(isolate_);
  }
  object_templates_.clear();
  function_templates_.clear();
  isolate_->SetData(kIsolateDataSlot, nullptr);
}

PerIsolateData* PerIsolateData::From(v8::Isolate* isolate) {
  return static_cast<PerIsolateData*>(isolate->GetData(kIsolateDataSlot));
}

void PerIsolateData::SetObjectTemplate(const WrapperInfo* info,
                                       v8::Local<v8::ObjectTemplate> object_template) {
  // Indexing creates the entry on first use; Reset releases a handle stored earlier.
  object_templates_[info].Reset(isolate_, object_template);
}

v8::Local<v8::ObjectTemplate> PerIsolateData::GetObjectTemplate(const WrapperInfo* info) const {
  auto it = object_templates_.find(info);
  if (it == object_templates_.end())
    return {};
  // Get makes a new local handle, so the caller needs an open handle scope.
  return it->second.Get(isolate_);
}

void PerIsolateData::SetFunctionTemplate(const WrapperInfo* info,
                                         v8::Local<v8::FunctionTemplate> function_template) {
  function_templates_[info].Reset(isolate_, function_template);
}

v8::Local<v8::FunctionTemplate> PerIsolateData::GetFunctionTemplate(const WrapperInfo* info) const {
  auto it = function_templates_.find(info);
  if (it == function_templates_.end())
    return {};
  return it->second.Get(isolate_);
}

void PerIsolateData::AddDisposeObserver(DisposeObserver* observer) {
  dispose_observers_.insert(observer);
}

void PerIsolateData::RemoveDisposeObserver(DisposeObserver* observer) {
  dispose_observers_.erase(observer);
}

}  // namespace v8_helpers
