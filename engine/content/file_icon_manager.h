// FileIconManager: the icons the desktop shows for files, by their type, from the freedesktop icon
// themes installed (Adwaita, then hicolor, under every folder of $XDG_DATA_DIRS, default
// /usr/local/share:/usr/share): a folder's icon for a folder, else the icon of the file type its
// extension names ("text-html"), else its kind's generic one ("text-x-generic"), else
// "application-x-generic". Sizes as the shell gives them: small 16, normal 32, large 48 pixels
// (times the scale factor, rounded).
//
// Icons are cached per (icon file type, size, scale): a path's group is its extension (lower
// case), or the folder group. A load reads the theme's PNG file from a task of the thread that
// asked and replies there; the reply gets the empty image when no theme has an icon. Destroying
// the manager drops the loads in flight (their callbacks are destroyed, not run).
//
// Ownership: the start-up stages own one; the loads keep nothing of the caller but the reply.
// Threading: UI thread.
#ifndef ENGINE_CONTENT_FILE_ICON_MANAGER_H_
#define ENGINE_CONTENT_FILE_ICON_MANAGER_H_

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/file_path.h"
#include "engine/base/weak_ptr.h"
#include "engine/ui/image.h"

namespace content {

enum class IconSize : int { kSmall = 0, kNormal = 1, kLarge = 2 };

class FileIconManager {
 public:
  using IconCallback = base::OnceCallback<void(gfx::MultiScaleImage icon)>;

  // Themes under the folders of $XDG_DATA_DIRS.
  FileIconManager();
  // Themes under `data_folders` (each holding an "icons" folder), in that order.
  explicit FileIconManager(std::vector<base::FilePath> data_folders);
  FileIconManager(const FileIconManager&) = delete;
  FileIconManager& operator=(const FileIconManager&) = delete;
  ~FileIconManager();

  // The cached icon of `path`'s group; null when none is cached.
  const gfx::MultiScaleImage* LookupIcon(const base::FilePath& path, IconSize size, float scale);
  // Loads the icon, caches it (unless empty) and replies with it. A reply whose manager went is
  // dropped.
  void LoadIcon(const base::FilePath& path, IconSize size, float scale, IconCallback callback);

 private:
  using CacheKey = std::tuple<std::string, IconSize, float>;

  struct Pending {
    CacheKey key;
    IconCallback callback;
  };

  void OnIconRead(int request, std::shared_ptr<std::vector<uint8_t>> png);

  const std::vector<base::FilePath> data_folders_;
  std::map<CacheKey, gfx::MultiScaleImage> cache_;
  // The loads in flight by request id; their callbacks never leave this thread.
  std::map<int, Pending> pending_;
  int next_request_ = 0;
  base::WeakPtrFactory<FileIconManager> weak_factory_{this};
};

}  // namespace content

#endif  // ENGINE_CONTENT_FILE_ICON_MANAGER_H_
