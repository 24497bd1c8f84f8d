// Preload modules (Node's --require) that lie inside application archives.
//
// Node loads its preload modules while it prepares an environment, which is before the runtime
// installs the archive file system (archive_file_system.h): a preload module inside an archive
// would not be found there. So, before Node's per-process initialisation reads them, such
// modules are taken out of Node's options, on the command line and in the options variable, and
// every environment loads them itself right after its archive file system is installed. Their
// order is kept: from the first preload module inside an archive on, every later preload module
// is taken out as well (the options variable's come before the command line's, as Node reads
// them). Preload modules before that one stay Node's.
//
// The command line is read as Node reads it: its options end at the first argument that is not
// one (the script) or at "--"; the value of an option that takes one may be the next argument.
// An option that this reading does not know to take a value ends the scan early, which leaves
// the rest to Node as before (never a script argument taken for an option).
//
// Threading: the taking functions and ArchivePreloadDeferral run on the main thread before
// Node's per-process initialisation; DeferredPreloadModules() on any thread after it;
// LoadDeferredPreloadModules() on the environment's thread, inside a handle scope.
#ifndef SRC_STARTUP_ARCHIVE_PRELOAD_MODULES_H_
#define SRC_STARTUP_ARCHIVE_PRELOAD_MODULES_H_

#include <v8.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/environment.h"

namespace brindlex {

// Node's preload option and its one-letter alias.
inline constexpr std::string_view kNodeRequireOption = "--require";
inline constexpr std::string_view kNodeRequireAlias = "-r";

// Whether the module request `request` (a path, or a package name) names a file inside an
// archive: a path whose absolute form runs through one.
bool IsRequestInsideArchive(std::string_view request);

// Takes the deferred preload modules out of the command line `arguments` (argument 0 is the
// program) and appends them to `modules`. Once `modules` holds one, every later preload option
// is taken too.
void TakeArchivePreloadModulesFromCommandLine(std::vector<std::string>* arguments,
                                              std::vector<std::string>* modules);

// The same for the words of the options variable, which are all options and their values.
void TakeArchivePreloadModulesFromVariableWords(std::vector<std::string>* words,
                                                std::vector<std::string>* modules);

// Takes the deferred preload modules out of the options variable and, when `arguments` is not
// null, the command line, and makes them the process's DeferredPreloadModules(). The options
// variable is put back as it was when this is destroyed: Node has read it by then, and child
// processes inherit it as it was given.
class ArchivePreloadDeferral {
 public:
  ArchivePreloadDeferral(base::Environment* environment, std::vector<std::string>* arguments);
  ArchivePreloadDeferral(const ArchivePreloadDeferral&) = delete;
  ArchivePreloadDeferral& operator=(const ArchivePreloadDeferral&) = delete;
  ~ArchivePreloadDeferral();

 private:
  base::Environment* const environment_;
  std::optional<std::string> variable_before_;
};

// The preload modules that every environment of this process loads after its archive file
// system, in order. Empty unless an ArchivePreloadDeferral took some.
const std::vector<std::string>& DeferredPreloadModules();

// Loads DeferredPreloadModules() with Node's own preloading (relative requests resolve against
// the working folder). False, with the module's exception thrown on, when one fails: loading the
// environment stops there, as Node stops when a preload module fails. `require` is Node's
// internal require.
bool LoadDeferredPreloadModules(v8::Local<v8::Context> context, v8::Local<v8::Function> require);

}  // namespace brindlex

#endif  // SRC_STARTUP_ARCHIVE_PRELOAD_MODULES_H_
