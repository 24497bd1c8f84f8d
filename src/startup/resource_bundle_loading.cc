/*
 * Finds the data-file folder, sets up the shared bundle for the locale, then adds the runtime's
 * pack to that bundle.
 */
#include "src/startup/resource_bundle_loading.h"

#include "engine/base/base_paths.h"
#include "engine/base/file_path.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/ui/resource_bundle.h"

namespace brindlex {

static_assert(kResourcesPackFileName.size() == 13);

std::string LoadResourceBundle(std::string_view locale) {
  // A second load keeps the bundle and its packs and only chooses the locale again.
  if (ui::ResourceBundle::HasSharedInstance())
    VLOG(1) << "the resource bundle exists already; loading the locale again";
  base::FilePath assets;
  const bool has_assets = base::PathService::Get(base::DIR_ASSETS, &assets);
  // Runs whether or not the folder was found, so the caller gets a bundle and a locale in both
  // cases; it comes first because the pack is added to the shared instance.
  const std::string loaded_locale = ui::ResourceBundle::InitSharedInstanceWithLocale(
      locale, ui::ResourceBundle::LOAD_COMMON_RESOURCES);
  if (has_assets) {
    ui::ResourceBundle::GetSharedInstance().AddDataPackFromPath(
        assets.Append(kResourcesPackFileName), ui::kScaleFactorNone);
  } else {
    LOG(ERROR) << "the folder of the runtime's data files is not known; no resources are loaded";
  }
  return loaded_locale;
}

}  // namespace brindlex
