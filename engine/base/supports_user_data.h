// SupportsUserData: lets code that does not own an object attach data of its own to it, under a
// key of its own.
//
//   class Thing : public base::SupportsUserData { ... };
//   static const char kMyKey = 0;                       // the address is the key
//   thing->SetUserData(&kMyKey, std::make_unique<MyData>(...));
//   auto* data = static_cast<MyData*>(thing->GetUserData(&kMyKey));
//
// The object owns its data and destroys it with itself. Keys are addresses, so two users never
// collide by accident.
//
// Threading: an object's data is read and written on the object's own sequence.
#ifndef ENGINE_BASE_SUPPORTS_USER_DATA_H_
#define ENGINE_BASE_SUPPORTS_USER_DATA_H_

#include <map>
#include <memory>
#include <utility>

namespace base {

class SupportsUserData {
 public:
  class Data {
   public:
    virtual ~Data() = default;
  };

  SupportsUserData() = default;
  SupportsUserData(const SupportsUserData&) = delete;
  SupportsUserData& operator=(const SupportsUserData&) = delete;
  virtual ~SupportsUserData() = default;

  // The data stored under `key`, or null.
  Data* GetUserData(const void* key) const {
    auto it = user_data_.find(key);
    return it == user_data_.end() ? nullptr : it->second.get();
  }
  // Stores `data` under `key`, destroying what was stored there before. Null removes the entry.
  void SetUserData(const void* key, std::unique_ptr<Data> data) {
    if (!data) {
      user_data_.erase(key);
      return;
    }
    user_data_[key] = std::move(data);
  }
  void RemoveUserData(const void* key) { user_data_.erase(key); }

 private:
  std::map<const void*, std::unique_ptr<Data>> user_data_;
};

}  // namespace base

#endif  // ENGINE_BASE_SUPPORTS_USER_DATA_H_
