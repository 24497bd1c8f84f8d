// ContentsIdMap: the process-wide map from a contents object's id to the object.
//
// Ids start at 1, grow by one per object and are never reused. An object's id leaves the map when
// its page goes; while a walk of the map (ListAll) is under way the entry stays, marked removed
// (it is found no longer), and is erased when the last walk ends. The counter stops the process
// with a fatal check rather than wrap to an id already given.
//
// Ownership: the map does not own the objects. Threading: UI thread of the main process; the
// one-time creation of the process's map is thread-safe.
#ifndef SRC_API_CONTENTS_ID_MAP_H_
#define SRC_API_CONTENTS_ID_MAP_H_

#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

namespace brindlex {

class ContentsObjectImpl;

class ContentsIdMap {
 public:
  // The last id the counter may give.
  static constexpr int32_t kLastId = std::numeric_limits<int32_t>::max() - 1;

  // The process's map, made on first use.
  static ContentsIdMap& Get();

  ContentsIdMap();
  ContentsIdMap(const ContentsIdMap&) = delete;
  ContentsIdMap& operator=(const ContentsIdMap&) = delete;
  ~ContentsIdMap();

  // Registers `object` under the next id and answers the id.
  int32_t Add(ContentsObjectImpl* object);
  // Erases `id`'s entry, or marks it removed while a walk is under way.
  void Remove(int32_t id);
  // The object of `id`; null for an id unknown or removed.
  ContentsObjectImpl* Find(int32_t id) const;
  // Every registered object, in the map's own order. The walk counts as under way while the
  // list is made.
  std::vector<ContentsObjectImpl*> ListAll();

  // Walks in progress; a walk that ends as the last one erases the marked entries.
  void BeginIteration() { ++iteration_depth_; }
  void EndIteration();

  int32_t next_id() const { return next_id_; }
  // For tests of the counter's end.
  void set_next_id_for_testing(int32_t next_id) { next_id_ = next_id; }

 private:
  bool IsRemoved(int32_t id) const;

  int iteration_depth_ = 0;
  // Sorted, no duplicates.
  std::vector<int32_t> removed_ids_;
  int32_t next_id_ = 1;
  std::unordered_map<int32_t, ContentsObjectImpl*> objects_;
};

}  // namespace brindlex

#endif  // SRC_API_CONTENTS_ID_MAP_H_
