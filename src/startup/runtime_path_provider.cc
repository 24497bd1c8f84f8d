#include "src/startup/runtime_path_provider.h"

#include <optional>

#include "engine/base/base_paths.h"
#include "engine/base/files.h"
#include "engine/base/logging.h"
#include "engine/base/path_service.h"
#include "engine/content/embedder_paths.h"
#include "src/startup/application_info.h"
#include "src/startup/crash_reporter_client.h"
#include "winsys/shell/known_folders.h"

namespace brindlex {

namespace {

static_assert(kLogsFolderName.size() == 4);
static_assert(kCrashDumpsFolderName.size() == 8);
static_assert(std::string_view(content::kDictionariesFolderName).size() == 12);
static_assert(kPathKeyCrashDumps == 11004 && kPathKeyCrashDumps < kRuntimePathEnd);

std::optional<base::FilePath> GetPath(int key) {
  base::FilePath path;
  if (!base::PathService::Get(key, &path))
    return std::nullopt;
  return path;
}

// True for a name that stays inside the folder it is joined to: not empty, not absolute, and
// without "." or ".." components. A scoped name ("@scope/app") makes a nested folder.
bool IsContainedFolderName(std::string_view name) {
  const base::FilePath path(name);
  if (name.empty() || path.IsAbsolute())
    return false;
  for (const std::string& component : path.GetComponents()) {
    if (component == base::FilePath::kCurrentDirectory ||
        component == base::FilePath::kParentDirectory) {
      return false;
    }
  }
  return true;
}

// The roaming application-data folder of this application. An application name that would
// leave the roaming folder (or be that folder itself, and so share it with every other
// application) names no folder.
std::optional<base::FilePath> ApplicationDataFolder() {
  std::optional<base::FilePath> roaming = GetPath(base::DIR_ROAMING_APP_DATA);
  if (!roaming)
    return std::nullopt;
  const std::string name = ApplicationNameGet();
  if (!IsContainedFolderName(name)) {
    LOG(ERROR) << "the application name cannot name a folder";
    return std::nullopt;
  }
  return roaming->Append(name);
}

std::optional<base::FilePath> UserDataFolderJoinedWith(std::string_view name) {
  std::optional<base::FilePath> user_data = GetPath(content::DIR_USER_DATA);
  if (!user_data)
    return std::nullopt;
  return user_data->Append(name);
}

// The folder `key` names before it is made sure to exist; nothing for keys of other providers
// and for keys whose base does not resolve.
std::optional<base::FilePath> CandidatePath(int key) {
  switch (key) {
    case kPathKeyApplicationCache:
    case content::DIR_USER_DATA:
      return ApplicationDataFolder();
    case kPathKeyLogs:
      return UserDataFolderJoinedWith(kLogsFolderName);
    case kPathKeyRecentDocuments: {
      base::FilePath recent = winsys::RecentFolderPath();
      if (recent.empty())
        return std::nullopt;
      return recent;
    }
    case kPathKeyCrashDumps:
      return UserDataFolderJoinedWith(kCrashDumpsFolderName);
    case content::DIR_APP_DICTIONARIES: {
      std::optional<base::FilePath> session_data = GetPath(kPathKeySessionData);
      if (!session_data)
        return std::nullopt;
      return session_data->Append(content::kDictionariesFolderName);
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

bool RuntimePathProvider(int key, base::FilePath* result) {
  // The session data is the user-data folder itself, made by whoever made that.
  if (key == kPathKeySessionData) {
    std::optional<base::FilePath> user_data = GetPath(content::DIR_USER_DATA);
    if (!user_data)
      return false;
    *result = *user_data;
    return true;
  }
  std::optional<base::FilePath> candidate = CandidatePath(key);
  if (!candidate)
    return false;
  if (!base::PathExists(*candidate) && !base::CreateDirectory(*candidate)) {
    LOG(WARNING) << "cannot create the folder " << *candidate << " (path key " << key << ")";
    return false;
  }
  *result = std::move(*candidate);
  return true;
}

void RegisterRuntimePathProvider() {
  base::PathService::RegisterProvider(&RuntimePathProvider, kRuntimePathStart, kRuntimePathEnd);
}

}  // namespace brindlex
