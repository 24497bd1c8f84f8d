/*
 * Serves texts, raw bytes and images out of data packs through one process-wide object.
 * Initialisation picks a locale and loads its pack into locale_pack_, which the text lookup reads;
 * other packs are appended to data_packs_, and byte and image lookups reach them through FindPack.
 * GetSharedInstance requires that initialisation has run. The image cache has its own lock, but
 * the pack list is read without one, so packs must be in place before other threads look things
 * up.
 */
#include "engine/ui/resource_bundle.h"

#include <utility>

#include "engine/base/base_paths.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/base/utf_string_conversions.h"

namespace ui {

namespace {

// Returns a reference to the pointer itself, so initialisation can fill it and cleanup can reset
// it. No destructor runs for the bundle at exit, since the static is a plain pointer.
ResourceBundle*& SharedInstanceSlot() {
  static ResourceBundle* instance = nullptr;
  return instance;
}

// The pack of `locale`'s texts, in the engine's data files.
base::FilePath LocalePackPath(std::string_view locale) {
  base::FilePath assets;
  if (!base::PathService::Get(base::DIR_ASSETS, &assets))
    return base::FilePath();
  return assets.Append(kLocalesFolderName)
      .Append(std::string(locale) + std::string(kDataPackExtension));
}

// A locale name is a language tag: letters, digits, '-' and '_'. Anything else (a path
// separator, "..") must not pick a file outside the locales folder.
bool IsLocaleName(std::string_view locale) {
  // A name of 32 characters passes and one of 33 does not; "../fr" is refused at its first '.'.
  if (locale.empty() || locale.size() > 32)
    return false;
  for (char c : locale) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed)
      return false;
  }
  return true;
}

}  // namespace

ResourceBundle::ResourceBundle() = default;
ResourceBundle::~ResourceBundle() = default;

// static
std::string ResourceBundle::InitSharedInstanceWithLocale(std::string_view pref_locale,
                                                         LoadResources load_resources) {
  ResourceBundle*& slot = SharedInstanceSlot();
  // A repeated call keeps the object, so earlier references and added packs survive and only the
  // locale pack is replaced.
  if (!slot)
    slot = new ResourceBundle();
  slot->LoadLocale(pref_locale);
  // LOAD_COMMON_RESOURCES: the common packs of this build are the embedder's, added by it.
  (void)load_resources;
  return slot->loaded_locale_;
}

// static
bool ResourceBundle::HasSharedInstance() {
  return SharedInstanceSlot() != nullptr;
}

// static
ResourceBundle& ResourceBundle::GetSharedInstance() {
  CHECK(SharedInstanceSlot()) << "the resource bundle is not initialised ";
  return *SharedInstanceSlot();
}

// static
void ResourceBundle::CleanupSharedInstance() {
  delete SharedInstanceSlot();
  // Without this reset HasSharedInstance() would stay true and the next initialisation would use
  // the deleted object. Cleaning up with no bundle is harmless, as deleting null does nothing.
  SharedInstanceSlot() = nullptr;
}

void ResourceBundle::LoadLocale(std::string_view pref_locale) {
  std::string_view locale = pref_locale.empty() ? kFallbackLocale : pref_locale;
  // The name check comes first, so a refused name is never made into a path. With only an "en-US"
  // pack, "de" passes the name check, fails the existence check and becomes "en-US".
  if (!IsLocaleName(locale) || !base::PathExists(LocalePackPath(locale)))
    locale = kFallbackLocale;
  loaded_locale_ = std::string(locale);
  // Dropped before the early return and the load, so a failure in either leaves empty texts and
  // not those of the previous locale under the new name.
  locale_pack_.reset();
  const base::FilePath path = LocalePackPath(locale);
  if (path.empty() || !base::PathExists(path)) {
    VLOG(1) << "no pack of texts for the locale " << loaded_locale_;
    return;
  }
  auto pack = std::make_unique<DataPack>(kScaleFactorNone);
  if (pack->LoadFromPath(path))
    locale_pack_ = std::move(pack);
}

void ResourceBundle::AddDataPackFromPath(const base::FilePath& path,
                                         ResourceScaleFactor scale_factor) {
  // Only the path is compared: adding the same path again with another scale factor changes
  // nothing. A path whose load failed is not remembered, so a later call tries it again.
  for (const std::unique_ptr<DataPack>& pack : data_packs_) {
    if (pack->path() == path)
      return;
  }
  auto pack = std::make_unique<DataPack>(scale_factor);
  if (!pack->LoadFromPath(path))
    return;
  data_packs_.push_back(std::move(pack));
}

std::u16string ResourceBundle::GetLocalizedString(int message_id) const {
  if (!locale_pack_)
    return std::u16string();
  const std::optional<std::string_view> text = locale_pack_->GetStringPiece(message_id);
  return text ? base::UTF8ToUTF16(*text) : std::u16string();
}

// Matches the scale factor exactly and leaves fallbacks to the callers. The first match wins, so
// an earlier pack hides a later one of the same scale factor. The pointer survives growth of the
// vector, because the packs are held through unique_ptr.
const DataPack* ResourceBundle::FindPack(int resource_id, ResourceScaleFactor scale_factor) const {
  for (const std::unique_ptr<DataPack>& pack : data_packs_) {
    if (pack->scale_factor() == scale_factor && pack->HasResource(resource_id))
      return pack.get();
  }
  return nullptr;
}

std::string_view ResourceBundle::GetRawDataResourceForScale(
    int resource_id,
    ResourceScaleFactor scale_factor) const {
  const DataPack* pack = FindPack(resource_id, scale_factor);
  if (!pack)
    pack = FindPack(resource_id, kScaleFactorNone);
  // The dereference relies on FindPack returning only packs for which HasResource() is true.
  return pack ? *pack->GetStringPiece(resource_id) : std::string_view();
}

std::shared_ptr<const std::vector<uint8_t>> ResourceBundle::LoadDataResourceBytes(
    int resource_id) const {
  for (ResourceScaleFactor scale_factor :
       {kScaleFactorNone, k100Percent, k200Percent, k300Percent}) {
    if (const DataPack* pack = FindPack(resource_id, scale_factor)) {
      const std::string_view bytes = *pack->GetStringPiece(resource_id);
      return std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end());
    }
  }
  return nullptr;
}

const gfx::MultiScaleImage& ResourceBundle::GetNativeImageNamed(int resource_id) {
  // Held while the image is built, so two threads asking for the same id cannot both build it.
  base::AutoLock hold(images_lock_);
  if (const auto it = images_.find(resource_id); it != images_.end())
    return it->second;
  std::vector<gfx::ImagePngRep> representations;
  for (ResourceScaleFactor scale_factor : {k100Percent, k200Percent, k300Percent}) {
    // An unscaled resource stands for the 1x one when there is none.
    const DataPack* pack = FindPack(resource_id, scale_factor);
    // Only the 1x slot falls back: an id in an unscaled and a 200% pack gives scales 1.0 and 2.0,
    // and no 3.0 entry.
    if (!pack && scale_factor == k100Percent)
      pack = FindPack(resource_id, kScaleFactorNone);
    if (!pack)
      continue;
    const std::string_view bytes = *pack->GetStringPiece(resource_id);
    representations.push_back(
        gfx::ImagePngRep{std::make_shared<const std::vector<uint8_t>>(bytes.begin(), bytes.end()),
                         GetScaleForResourceScaleFactor(scale_factor)});
  }
  // Map nodes do not move, so the reference stays valid as other ids are inserted. Misses are
  // cached too: an id asked for before its pack is added keeps its empty image.
  return images_.emplace(resource_id, gfx::MultiScaleImage(std::move(representations)))
      .first->second;
}

}  // namespace ui
