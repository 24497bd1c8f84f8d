// The archive-aware file system of every Node environment: the built-in script that lets Node's
// file system and module loader read application archives as read-only folders
// (src/lib/common/archive_fs.js; what scripts see is in docs/api/archive.md).
//
// Loading an environment runs it after the runtime's preload step and before the role's main
// script, so that the application's first line, and the module loader that finds it, already
// see archives as folders. That holds in every role and in the plain script runtime.
//
// A worker thread gets no such step from Node 18: a worker whose script lies inside an archive is
// started from a small script of the worker wrapper that archive_fs.js installs, which asks the
// linked module kArchiveWorkerModuleName (process-wide, so a worker's environment has it too) to
// run the same script in the worker before loading the worker's own.
//
// Threading: the thread of the environment's context, inside a handle scope.
#ifndef SRC_STARTUP_ARCHIVE_FILE_SYSTEM_H_
#define SRC_STARTUP_ARCHIVE_FILE_SYSTEM_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr std::string_view kArchiveFileSystemScriptId = "brindlex/common/archive_fs";
// Exports install(process, require): InstallArchiveFileSystem() in the calling environment.
inline constexpr char kArchiveWorkerModuleName[] = "brindlex_archive_worker";

// Runs the script with (process, require), Node's internal require. A script that fails is logged
// and loading goes on: the environment then reads archives as the files they are.
void InstallArchiveFileSystem(v8::Local<v8::Context> context,
                              v8::Local<v8::Object> process,
                              v8::Local<v8::Function> require);

// The initialiser of kArchiveWorkerModuleName.
void InitializeArchiveWorkerModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv);

}  // namespace brindlex

#endif  // SRC_STARTUP_ARCHIVE_FILE_SYSTEM_H_
