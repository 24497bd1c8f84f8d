// PathService: the process-wide answers to "where is folder or file number N".
//
// A key is answered by, in this order: an override set with Override*(); the registered
// providers, newest first; the base provider (base_paths.h). The first provider that answers
// wins, and its answer is cached until the next override or reset. An answer that holds ".." is
// made absolute first. DIR_CURRENT is never cached or overridden.
//
// Threading: every method may be called from any thread. One recursive lock serialises the
// service and the providers it calls, so a provider may call Get() for another key on the same
// thread; a provider must not wait for another thread that might be calling the service.
#ifndef ENGINE_BASE_PATH_SERVICE_H_
#define ENGINE_BASE_PATH_SERVICE_H_

#include "engine/base/file_path.h"

namespace base {

class PathService {
 public:
  // Answers `key` into `*result` and returns true, or returns false to let the next provider try.
  using ProviderFunc = bool (*)(int key, FilePath* result);

  PathService() = delete;

  // False when no override or provider answers `key`.
  static bool Get(int key, FilePath* result);
  // Same, for keys that must resolve: a failure ends the process.
  static FilePath CheckedGet(int key);

  // Override(key, path) is OverrideAndCreateIfNeeded(key, path, false, true).
  static bool Override(int key, const FilePath& path);
  // Makes `path` the answer for `key`. With `create`, a missing directory is created first
  // (with its parents). Unless `is_absolute`, the path is made absolute (it must then exist).
  // False, and nothing changed, when the path is empty, cannot be created or resolved, or `key`
  // is DIR_CURRENT.
  static bool OverrideAndCreateIfNeeded(int key,
                                        const FilePath& path,
                                        bool is_absolute,
                                        bool create);

  // Adds `provider` in front of those registered before. [`key_start`, `key_end`) documents the
  // keys it owns; a provider is asked about every key all the same, because a provider may also
  // answer keys of the layer below. Registering the same function again does nothing.
  static void RegisterProvider(ProviderFunc provider, int key_start, int key_end);

  // Every Get() then asks the providers again. For tests that change the environment.
  static void DisableCache();

  // For tests.
  static bool IsOverriddenForTesting(int key);
  static bool RemoveOverrideForTesting(int key);
  // Forgets overrides, cached answers and registered providers, and turns the cache back on.
  static void ResetForTesting();
};

// Overrides one key for the life of the scope, then restores the earlier override or its
// absence. Without a path, overrides with a new temporary directory that is deleted afterwards.
// For tests.
class ScopedPathOverride {
 public:
  explicit ScopedPathOverride(int key);
  ScopedPathOverride(int key, const FilePath& path, bool is_absolute = false, bool create = true);
  ScopedPathOverride(const ScopedPathOverride&) = delete;
  ScopedPathOverride& operator=(const ScopedPathOverride&) = delete;
  ~ScopedPathOverride();

  bool IsOverridden() const { return overridden_; }

 private:
  void SaveOriginal();

  int key_;
  bool had_override_ = false;
  FilePath original_override_;
  FilePath temp_dir_;  // Owned; deleted at the end of the scope.
  bool overridden_ = false;
};

}  // namespace base

#endif  // ENGINE_BASE_PATH_SERVICE_H_
