// Finding the application that the main process runs, before its Node environment exists.
//
// With a plain argument on the command line (the first one; `brindlex path/to/app -- args`), that
// argument names the application, relative to the current directory:
//   - a folder with a package.json: the application folder;
//   - a folder without one that holds an app.vesk archive: that archive;
//   - an archive file (".vesk"): the packed application, which must hold a package.json;
//   - a script file (".js", ".cjs", ".mjs"): a one-file application run as it is.
// Without one, the resources folder beside the executable is searched, in the order of
// kApplicationLocations (only its first, the archive, when fuse 5 allows archives only): an
// archive that holds a package.json, or a folder that does.
// With fuse 5 on, an argument must lead to an archive too.
//
// The main script is the package's "main" (a string; "index.js" when absent), inside the
// application folder or archive; Node resolves it further as it resolves any module (a folder's
// index, a missing extension). A script application is its own main script.
//
// Threading: any thread; blocks on the disk (it is called during start-up).
#ifndef SRC_BROWSER_APPLICATION_LOCATOR_H_
#define SRC_BROWSER_APPLICATION_LOCATOR_H_

#include <string>
#include <string_view>

#include "engine/base/command_line.h"
#include "engine/base/file_path.h"

namespace brindlex {

inline constexpr std::string_view kPackageFileName = "package.json";
inline constexpr std::string_view kPackageMainKey = "main";
inline constexpr std::string_view kDefaultMainScript = "index.js";
// A package.json larger than this is not read.
inline constexpr size_t kMaxPackageFileSize = 1024 * 1024;

enum class ApplicationKind {
  kFolder,
  kArchive,
  kScript,
};

struct ApplicationLocation {
  ApplicationKind kind = ApplicationKind::kFolder;
  // The application folder, archive or script file; absolute.
  base::FilePath path;
  // What Node loads first; absolute, and inside `path` unless the package's "main" leads out.
  base::FilePath main_script;
};

struct ApplicationSearch {
  // The command line's first plain argument; empty when there is none.
  base::FilePath argument;
  // Where relative arguments are resolved.
  base::FilePath current_directory;
  // The folder searched without an argument.
  base::FilePath resources_directory;
  // Fuse 5.
  bool archive_only = false;
};

// The search for this process: its command line, current directory, resources folder and fuse 5.
ApplicationSearch ApplicationSearchForProcess(const base::CommandLine& command_line);

// True and `*location` when the application was found; false and `*error` (one line that says
// what was looked at and why it does not do) otherwise.
bool LocateApplication(const ApplicationSearch& search,
                       ApplicationLocation* location,
                       std::string* error);

}  // namespace brindlex

#endif  // SRC_BROWSER_APPLICATION_LOCATOR_H_
