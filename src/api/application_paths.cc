/*
 * Maps the path names scripts use to path-service keys through one constant table, whose order is
 * checked at compile time so that an entry added out of place stops the build.
 */
#include "src/api/application_paths.h"

#include <algorithm>
#include <iterator>

#include "engine/base/base_paths.h"
#include "engine/content/embedder_paths.h"
#include "src/startup/crash_reporter_client.h"
#include "src/startup/runtime_path_provider.h"

namespace brindlex {

namespace {

constexpr NamedPath kNamedPaths[] = {
    {"appData", base::DIR_ROAMING_APP_DATA},
    // The per-user folder of application support files of another platform.
    {"appSupport", kNoPathOnThisPlatform},
    {"cache", base::DIR_CACHE},
    {"crashDumps", kPathKeyCrashDumps},
    {"desktop", base::DIR_USER_DESKTOP},
    {"documents", base::DIR_USER_DOCUMENTS},
    {"downloads", base::DIR_USER_DOWNLOADS},
    {"exe", base::FILE_EXE},
    {"home", base::DIR_HOME},
    {"localAppData", base::DIR_LOCAL_APP_DATA},
    {"logs", kPathKeyLogs},
    {"module", base::FILE_MODULE},
    {"music", base::DIR_USER_MUSIC},
    {"pictures", base::DIR_USER_PICTURES},
    {"recent", kPathKeyRecentDocuments},
    {"sessionData", kPathKeySessionData},
    {"temp", base::DIR_TEMP},
    {"userData", content::DIR_USER_DATA},
    {"videos", base::DIR_USER_VIDEOS},
};
static_assert(std::size(kNamedPaths) == 19);

// Compares raw bytes, so capitals sort before small letters: "appData" precedes "appSupport"
// because D is below S.
constexpr bool NameBefore(const NamedPath& a, const NamedPath& b) {
  return a.name < b.name;
}
static_assert(std::is_sorted(std::begin(kNamedPaths), std::end(kNamedPaths), NameBefore),
              "lookups are a binary search");

}  // namespace

std::span<const NamedPath> NamedPathTable() {
  return kNamedPaths;
}

std::optional<int> NamedPathKey(std::string_view name) {
  // The probe's key of 0 is a filler, as only names are compared.
  const auto* it = std::lower_bound(std::begin(kNamedPaths), std::end(kNamedPaths),
                                    NamedPath{name, 0}, NameBefore);
  // The search gives the first name not before the wanted one: "tmp" lands on "userData", hence
  // the equality test. "appSupport" is found but its key of -1 gives nullopt.
  if (it == std::end(kNamedPaths) || it->name != name || it->key < 0)
    return std::nullopt;
  return it->key;
}

}  // namespace brindlex
