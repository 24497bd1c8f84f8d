// RuntimePathProvider: the runtime's folders, answered through the engine's path service.
//
//   key    folder                                                   created when missing
//   11000  roaming application data (base key 111) / application    yes
//          name: the application's cache folder
//   11001  user data (1001) / kLogsFolderName                       yes
//   11002  user data (1001): the session-data folder                no
//   11003  the user's recent-documents folder (the platform's)      yes
//   11004  user data (1001) / kCrashDumpsFolderName                 yes
//          (kPathKeyCrashDumps in crash_reporter_client.h)
//   1001   roaming application data / application name              yes
//   1007   session data (11002) / kDictionariesFolderName           yes
//
// An override of 1001 (the user-data-directory switch, applied by the start-up delegate) moves
// 11001, 11002, 11004 and 1007 with it, but not 11000. The application object may override
// 11001. Keys whose base does not resolve, or whose folder cannot be made, get no answer (the
// path query fails); any other key is left to the other providers.
//
// Threading: any thread, through base::PathService, which serialises the providers. The provider
// touches the file system (existence checks, folder creation).
#ifndef SRC_STARTUP_RUNTIME_PATH_PROVIDER_H_
#define SRC_STARTUP_RUNTIME_PATH_PROVIDER_H_

#include <string_view>

#include "engine/base/file_path.h"

namespace brindlex {

enum RuntimePathKey {
  kRuntimePathStart = 11000,
  kPathKeyApplicationCache = 11000,
  kPathKeyLogs = 11001,
  kPathKeySessionData = 11002,
  kPathKeyRecentDocuments = 11003,
  // 11004: kPathKeyCrashDumps.
  kRuntimePathEnd = 11005,
};

inline constexpr std::string_view kLogsFolderName = "logs";
inline constexpr std::string_view kCrashDumpsFolderName = "Minidump";

bool RuntimePathProvider(int key, base::FilePath* result);

// Registers RuntimePathProvider for [kRuntimePathStart, kRuntimePathEnd); it also answers the
// engine keys above. Registering again does nothing.
void RegisterRuntimePathProvider();

}  // namespace brindlex

#endif  // SRC_STARTUP_RUNTIME_PATH_PROVIDER_H_
