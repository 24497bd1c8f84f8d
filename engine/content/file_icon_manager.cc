/*
 * Finds an icon by turning a path into a group string, the group into theme icon names, and each
 * name into candidate PNG paths, of which the first readable one wins. LoadIcon parks the callback
 * in `pending_` and posts a task; the task reads the file and hands the bytes to OnIconRead, which
 * fills `cache_` and runs the callback. LookupIcon reads only that cache, so it finds nothing
 * until a load for the same group, size and scale has finished.
 */
#include "engine/content/file_icon_manager.h"

#include <cmath>
#include <utility>

#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/string_split.h"
#include "engine/base/string_util.h"
#include "engine/base/task_runner.h"
#include "engine/content/default_url_loader_factory.h"

namespace content {

namespace {

constexpr char kDefaultDataFolders[] = "/usr/local/share:/usr/share";
constexpr const char* kThemes[] = {"Adwaita", "hicolor"};
// The slash keeps this group apart from the extension groups, since an extension cannot hold one.
constexpr char kFolderGroup[] = "/folder";
// An icon file is small; a bigger one is not an icon.
constexpr size_t kMaxIconFileSize = 4 << 20;

int PixelsFor(IconSize size) {
  switch (size) {
    case IconSize::kSmall:
      return 16;
    case IconSize::kLarge:
      return 48;
    case IconSize::kNormal:
      break;
  }
  return 32;
}

std::vector<base::FilePath> DataFoldersFromEnvironment() {
  std::string folders;
  // The default replaces only an unset or empty variable. One that lists nothing but relative
  // folders yields an empty list, and each load then ends with the empty image.
  if (!base::Environment::Create()->GetVar("XDG_DATA_DIRS", &folders) || folders.empty())
    folders = kDefaultDataFolders;
  std::vector<base::FilePath> result;
  for (const std::string& folder :
       base::SplitString(folders, ":", base::TRIM_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
    // Relative folders would depend on the working folder: the XDG rules skip them.
    if (folder.front() == '/')
      result.emplace_back(folder);
  }
  return result;
}

// The folder check reads the disk, so a path that does not exist is grouped by its extension
// alone.
std::string GroupOf(const base::FilePath& path) {
  if (base::DirectoryExists(path))
    return kFolderGroup;
  return base::ToLowerASCII(path.Extension());
}

// The icon names to try for a group, most specific first, with the theme folder they live in.
std::vector<std::pair<std::string, std::string>> IconNamesFor(const std::string& group) {
  if (group == kFolderGroup)
    return {{"places", "folder"}};
  std::vector<std::pair<std::string, std::string>> names;
  const std::string extension = group.empty() ? std::string() : group.substr(1);
  const std::string mime_type = MimeTypeForFileExtension(extension);
  const size_t slash = mime_type.find('/');
  // A type of "image/png" gives "image-png", then "image-x-generic", before the last resort below.
  if (!extension.empty() && slash != std::string::npos) {
    std::string name = mime_type;
    name[slash] = '-';
    names.push_back({"mimetypes", name});
    names.push_back({"mimetypes", mime_type.substr(0, slash) + "-x-generic"});
  }
  names.push_back({"mimetypes", "application-x-generic"});
  return names;
}

// The PNG bytes of the first theme icon found; null when there is none.
std::shared_ptr<std::vector<uint8_t>> ReadIcon(const std::vector<base::FilePath>& data_folders,
                                               const std::string& group,
                                               int pixels) {
  const std::string size_folder = std::to_string(pixels) + "x" + std::to_string(pixels);
  // The name outranks the place: a specific icon in the last data folder is taken before a generic
  // one in the first.
  for (const auto& [context, name] : IconNamesFor(group)) {
    for (const base::FilePath& data_folder : data_folders) {
      for (const char* theme : kThemes) {
        const base::FilePath file = data_folder.Append("icons")
                                        .Append(theme)
                                        .Append(size_folder)
                                        .Append(context)
                                        .Append(name + ".png");
        std::string bytes;
        // A missing, oversized or empty file does not end the search; the next candidate is tried.
        if (base::ReadFileToStringWithMaxSize(file, &bytes, kMaxIconFileSize) && !bytes.empty())
          return std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end());
      }
    }
  }
  return nullptr;
}

}  // namespace

FileIconManager::FileIconManager() : FileIconManager(DataFoldersFromEnvironment()) {}

FileIconManager::FileIconManager(std::vector<base::FilePath> data_folders)
    : data_folders_(std::move(data_folders)) {}

FileIconManager::~FileIconManager() = default;

const gfx::MultiScaleImage* FileIconManager::LookupIcon(const base::FilePath& path,
                                                        IconSize size,
                                                        float scale) {
  // The pointer handed out stays good while the manager lives, because entries are not erased; a
  // later load of the same key assigns to the image in place.
  auto it = cache_.find(CacheKey(GroupOf(path), size, scale));
  return it == cache_.end() ? nullptr : &it->second;
}

void FileIconManager::LoadIcon(const base::FilePath& path,
                               IconSize size,
                               float scale,
                               IconCallback callback) {
  CacheKey key(GroupOf(path), size, scale);
  // A normal icon at scale 1.25 is 32 * 1.25 = 40 pixels, so only "40x40" folders are searched; no
  // neighbouring size is tried.
  const int pixels = static_cast<int>(std::lround(PixelsFor(size) * scale));
  // A task of this thread, not of the pool: the thread's loop stays busy until the reply ran, so
  // an application waiting for nothing else does not end meanwhile. The files are small.
  const int request = next_request_++;
  // The key is copied, not moved, because the task below still takes its group from it. Two loads
  // of the same key get separate ids, so each reads the file and gets its own reply.
  pending_.emplace(request, Pending{key, std::move(callback)});
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE,
      base::BindOnce(
          [](std::string group, int pixels, int request, base::WeakPtr<FileIconManager> manager) {
            if (manager)
              manager->OnIconRead(request, ReadIcon(manager->data_folders_, group, pixels));
          },
          std::get<0>(key), pixels, request, weak_factory_.GetWeakPtr()));
}

void FileIconManager::OnIconRead(int request, std::shared_ptr<std::vector<uint8_t>> png) {
  auto it = pending_.find(request);
  if (it == pending_.end())
    return;
  // The entry is taken out before the callback runs, and no member is touched afterwards, so the
  // callback may start another load or destroy the manager.
  CacheKey key = std::move(it->second.key);
  IconCallback callback = std::move(it->second.callback);
  pending_.erase(it);
  gfx::MultiScaleImage icon;
  if (png)
    icon = gfx::MultiScaleImage({gfx::ImagePngRep{std::move(png), std::get<2>(key)}});
  // A missing icon is not remembered, so the next load of its group searches the themes again.
  if (!icon.IsEmpty())
    cache_[key] = icon;
  std::move(callback).Run(std::move(icon));
}

}  // namespace content
