/*
 * Answers path keys from one process-wide state that is created on first use and guarded by one
 * lock. A lookup tries the overrides, then the cache, then the providers, and keeps a provider's
 * answer for the next time. A cached answer may be built on another key, so a change to the
 * overrides or the provider list empties the whole cache rather than one entry. The scoped
 * override remembers the state of its key, replaces it, and puts it back when destroyed.
 */
#include "engine/base/path_service.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "engine/base/base_paths.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"

namespace base {

namespace {

struct Provider {
  PathService::ProviderFunc func;
  int key_start;
  int key_end;
};

// The service's state. std::recursive_mutex rather than base::Lock: providers call Get() for the
// keys they build on while the service holds the lock.
struct PathData {
  std::recursive_mutex lock;
  std::map<int, FilePath> cache;
  std::map<int, FilePath> overrides;
  std::vector<Provider> providers;  // Newest first; the base provider is not among them.
  bool cache_disabled = false;
};

PathData& GetPathData() {
  static PathData* const data = new PathData();  // Never destroyed: providers run at exit.
  return *data;
}

// Called with the lock held. The loop walks the live vector, so a provider may call Get() but must
// not register or reset providers from here.
bool AskProviders(const PathData& data, int key, FilePath* result) {
  for (const Provider& provider : data.providers) {
    if (provider.func(key, result))
      return true;
  }
  return PathProvider(key, result);
}

}  // namespace

// static
bool PathService::Get(int key, FilePath* result) {
  if (!result)
    return false;
  // Answered before the lock and the cache, because the process can change its current directory
  // at any time.
  if (key == DIR_CURRENT)
    return GetCurrentDirectory(result);

  PathData& data = GetPathData();
  std::lock_guard<std::recursive_mutex> guard(data.lock);
  if (const auto it = data.overrides.find(key); it != data.overrides.end()) {
    *result = it->second;
    return true;
  }
  if (const auto it = data.cache.find(key); it != data.cache.end()) {
    *result = it->second;
    return true;
  }
  FilePath path;
  // A failure is not cached, so the next call for this key asks the providers again.
  if (!AskProviders(data, key, &path))
    return false;
  if (path.ReferencesParent()) {
    // Keeps "a/../b" from meaning different folders as the current directory changes.
    path = MakeAbsoluteFilePath(path);
    if (path.empty())
      return false;
  }
  if (!data.cache_disabled)
    data.cache[key] = path;
  *result = std::move(path);
  return true;
}

// static
FilePath PathService::CheckedGet(int key) {
  FilePath path;
  CHECK(Get(key, &path)) << "no path for key " << key << " ";
  return path;
}

// static
bool PathService::Override(int key, const FilePath& path) {
  return OverrideAndCreateIfNeeded(key, path, /*is_absolute=*/false, /*create=*/true);
}

// static
bool PathService::OverrideAndCreateIfNeeded(int key,
                                            const FilePath& path,
                                            bool is_absolute,
                                            bool create) {
  if (key == DIR_CURRENT || path.empty())
    return false;
  // Created before it is made absolute: resolving needs the folder to exist.
  if (create && !PathExists(path) && !CreateDirectory(path))
    return false;
  FilePath resolved = path;
  if (!is_absolute) {
    resolved = MakeAbsoluteFilePath(path);
    if (resolved.empty())
      return false;
  }
  // Taken only after the file system work, so lookups on other threads do not wait for it.
  PathData& data = GetPathData();
  std::lock_guard<std::recursive_mutex> guard(data.lock);
  // Cached answers may have been built on the old value of this key.
  data.cache.clear();
  data.overrides[key] = std::move(resolved);
  return true;
}

// static
void PathService::RegisterProvider(ProviderFunc provider, int key_start, int key_end) {
  CHECK(provider);
  CHECK_LT(key_start, key_end);
  PathData& data = GetPathData();
  std::lock_guard<std::recursive_mutex> guard(data.lock);
  // Only the function is compared: registering it again with another key range keeps the first
  // range and its place in the order.
  const bool registered =
      std::any_of(data.providers.begin(), data.providers.end(),
                  [provider](const Provider& existing) { return existing.func == provider; });
  if (registered)
    return;
  data.providers.insert(data.providers.begin(), Provider{provider, key_start, key_end});
  // The new provider is asked first, so it may answer keys for which the cache holds an older
  // provider's answer.
  data.cache.clear();
}

// static
void PathService::DisableCache() {
  PathData& data = GetPathData();
  std::lock_guard<std::recursive_mutex> guard(data.lock);
  // Get() reads the cache even when it is disabled, so the old answers have to go as well.
  data.cache.clear();
  data.cache_disabled = true;
}

// static
bool PathService::IsOverriddenForTesting(int key) {
  PathData& data = GetPathData();
  std::lock_guard<std::recursive_mutex> guard(data.lock);
  return data.overrides.count(key) != 0;
}

// static
bool PathService::RemoveOverrideForTesting(int key) {
  PathData& data = GetPathData();
  std::lock_guard<std::recursive_mutex> guard(data.lock);
  if (data.overrides.erase(key) == 0)
    return false;
  data.cache.clear();
  return true;
}

// static
void PathService::ResetForTesting() {
  PathData& data = GetPathData();
  std::lock_guard<std::recursive_mutex> guard(data.lock);
  data.cache.clear();
  data.overrides.clear();
  data.providers.clear();
  data.cache_disabled = false;
}

ScopedPathOverride::ScopedPathOverride(int key) : key_(key) {
  // Must come before the override, or the value to restore would be the new one. If no temporary
  // directory can be made, overridden_ stays false and the destructor leaves the service alone.
  SaveOriginal();
  if (!CreateNewTempDirectory("brindlex-path-", &temp_dir_))
    return;
  overridden_ = PathService::OverrideAndCreateIfNeeded(key, temp_dir_, /*is_absolute=*/false,
                                                       /*create=*/false);
}

ScopedPathOverride::ScopedPathOverride(int key, const FilePath& path, bool is_absolute, bool create)
    : key_(key) {
  SaveOriginal();
  overridden_ = PathService::OverrideAndCreateIfNeeded(key, path, is_absolute, create);
}

// The saved path goes back as it was stored, with no resolving or creating, so restoring does not
// need its folder to exist. Nested scopes for one key must end in reverse order, or an inner scope
// would bring back a value that the outer one has already withdrawn.
ScopedPathOverride::~ScopedPathOverride() {
  if (overridden_) {
    if (had_override_)
      PathService::OverrideAndCreateIfNeeded(key_, original_override_, /*is_absolute=*/true,
                                             /*create=*/false);
    else
      PathService::RemoveOverrideForTesting(key_);
  }
  // Empty when the caller gave the path, so only a directory made here is deleted, and only after
  // the key has stopped pointing to it.
  if (!temp_dir_.empty() && !DeletePathRecursively(temp_dir_))
    LOG(WARNING) << "Could not delete " << temp_dir_;
}

void ScopedPathOverride::SaveOriginal() {
  had_override_ = PathService::IsOverriddenForTesting(key_);
  if (had_override_)
    PathService::Get(key_, &original_override_);
}

}  // namespace base
