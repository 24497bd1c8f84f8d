// ResourceBundle: the process's resources, from the data packs of the installation.
//
// One shared bundle per process, made by InitSharedInstanceWithLocale(). It holds the pack of
// the chosen locale's texts and the data packs added with AddDataPackFromPath(). Locale packs
// live in the "locales" folder of the engine's data files (base::DIR_ASSETS), one per locale,
// named "<locale>.pack". The chosen locale is the asked one when its pack exists, else
// kFallbackLocale; a locale without a pack still counts as chosen then, and its texts read as
// empty. Lookups that find nothing answer empty values; they never fail the process.
//
// Ownership: the shared bundle lives from InitSharedInstanceWithLocale() to
// CleanupSharedInstance() (or the end of the process); views and images it hands out stay
// valid while it lives.
//
// Threading: initialised and packs added on the primary thread during start-up, before other
// threads read it; lookups on any thread afterwards (the image cache takes a lock).
#ifndef ENGINE_UI_RESOURCE_BUNDLE_H_
#define ENGINE_UI_RESOURCE_BUNDLE_H_

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/lock.h"
#include "engine/ui/data_pack.h"
#include "engine/ui/image.h"
#include "engine/ui/resource_scale_factor.h"

namespace ui {

inline constexpr std::string_view kFallbackLocale = "en-US";
inline constexpr std::string_view kLocalesFolderName = "locales";
inline constexpr std::string_view kDataPackExtension = ".pack";

class ResourceBundle {
 public:
  enum LoadResources {
    // Also loads the packs every process needs; this build ships none beyond the embedder's own.
    LOAD_COMMON_RESOURCES,
    DO_NOT_LOAD_COMMON_RESOURCES,
  };

  ResourceBundle(const ResourceBundle&) = delete;
  ResourceBundle& operator=(const ResourceBundle&) = delete;
  ~ResourceBundle();

  // Makes the shared bundle (or, when it exists, reloads its locale) and answers the locale
  // chosen for `pref_locale` (kFallbackLocale for an empty one).
  static std::string InitSharedInstanceWithLocale(std::string_view pref_locale,
                                                  LoadResources load_resources);
  static bool HasSharedInstance();
  // CHECKs that the shared bundle exists.
  static ResourceBundle& GetSharedInstance();
  static void CleanupSharedInstance();

  // Adds the pack at `path` for `scale_factor`. A pack that cannot be loaded is logged and left
  // out; a path that was added before is not added twice.
  void AddDataPackFromPath(const base::FilePath& path, ResourceScaleFactor scale_factor);

  const std::string& loaded_locale() const { return loaded_locale_; }

  // The locale pack's text for `message_id`, or empty.
  std::u16string GetLocalizedString(int message_id) const;
  // The resource's bytes from a pack of `scale_factor`, else from a pack without a scale factor;
  // empty when no pack has it.
  std::string_view GetRawDataResourceForScale(int resource_id,
                                              ResourceScaleFactor scale_factor) const;
  // A copy of the resource's bytes (from any pack, unscaled ones first), or null.
  std::shared_ptr<const std::vector<uint8_t>> LoadDataResourceBytes(int resource_id) const;
  // The image made from every scaled representation of the resource (and an unscaled one at
  // scale 1), cached per id; the empty image when no pack has it.
  const gfx::MultiScaleImage& GetNativeImageNamed(int resource_id);

 private:
  ResourceBundle();

  void LoadLocale(std::string_view pref_locale);
  const DataPack* FindPack(int resource_id, ResourceScaleFactor scale_factor) const;

  std::string loaded_locale_;
  std::unique_ptr<DataPack> locale_pack_;
  std::vector<std::unique_ptr<DataPack>> data_packs_;

  base::Lock images_lock_;
  std::map<int, gfx::MultiScaleImage> images_;
};

}  // namespace ui

#endif  // ENGINE_UI_RESOURCE_BUNDLE_H_
