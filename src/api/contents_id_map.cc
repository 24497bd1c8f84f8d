/*
 * Hands out ids and finds objects by them, putting removal off while a walk is counted. Remove
 * then only notes the id in a sorted list, lookups pass over noted ids, and the last EndIteration
 * erases them, so a loop over the map never has its iterator invalidated by a removal.
 */
#include "src/api/contents_id_map.h"

#include <algorithm>

#include "engine/base/logging.h"

namespace brindlex {

// static
ContentsIdMap& ContentsIdMap::Get() {
  static ContentsIdMap* const map = new ContentsIdMap();
  return *map;
}

ContentsIdMap::ContentsIdMap() {
  objects_.max_load_factor(1.0f);
}

ContentsIdMap::~ContentsIdMap() = default;

int32_t ContentsIdMap::Add(ContentsObjectImpl* object) {
  // Wrapping would hand out an id that scripts may still hold for another object.
  CHECK_LE(next_id_, kLastId) << "contents object ids are used up ";
  // kLastId is one below the int32_t maximum, so the increment below cannot overflow: after id
  // 2147483646 the counter rests at 2147483647 and the next Add stops at the check.
  const int32_t id = next_id_;
  auto removed = std::lower_bound(removed_ids_.begin(), removed_ids_.end(), id);
  // A marked id still has its old entry, which emplace would leave in place, so the mark is
  // dropped and the entry overwritten.
  if (removed != removed_ids_.end() && *removed == id) {
    removed_ids_.erase(removed);
    objects_[id] = object;
  } else {
    objects_.emplace(id, object);
  }
  ++next_id_;
  return id;
}

void ContentsIdMap::Remove(int32_t id) {
  if (iteration_depth_ == 0) {
    objects_.erase(id);
    return;
  }
  auto position = std::lower_bound(removed_ids_.begin(), removed_ids_.end(), id);
  if (position == removed_ids_.end() || *position != id)
    removed_ids_.insert(position, id);
}

ContentsObjectImpl* ContentsIdMap::Find(int32_t id) const {
  auto it = objects_.find(id);
  if (it == objects_.end() || IsRemoved(id))
    return nullptr;
  return it->second;
}

std::vector<ContentsObjectImpl*> ContentsIdMap::ListAll() {
  BeginIteration();
  std::vector<ContentsObjectImpl*> objects;
  objects.reserve(objects_.size());
  for (const auto& [id, object] : objects_) {
    if (!IsRemoved(id))
      objects.push_back(object);
  }
  EndIteration();
  return objects;
}

void ContentsIdMap::EndIteration() {
  CHECK_GT(iteration_depth_, 0);
  if (--iteration_depth_ > 0)
    return;
  for (int32_t id : removed_ids_)
    objects_.erase(id);
  removed_ids_.clear();
}

bool ContentsIdMap::IsRemoved(int32_t id) const {
  return std::binary_search(removed_ids_.begin(), removed_ids_.end(), id);
}

}  // namespace brindlex
