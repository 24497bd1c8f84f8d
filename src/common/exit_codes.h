// The exit codes that the runtime itself ends a process with (the engine's own are in
// engine/content/result_codes.h; a script's process.exit(n) gives n).
#ifndef SRC_COMMON_EXIT_CODES_H_
#define SRC_COMMON_EXIT_CODES_H_

namespace brindlex {

// Start-up cannot run an application (none found, or Node refused to make the main process's
// environment); the reason is on standard error.
inline constexpr int kExitCodeNoApplication = 1;

// A Node option that packaged applications may not use was given (Node's own code for a bad
// option).
inline constexpr int kExitCodeForbiddenNodeOption = 9;

// sysexits' EX_SOFTWARE: a role of the runtime that is not built yet; the process cannot do what it
// was asked, through no fault of the input.
inline constexpr int kExitCodeRoleNotBuilt = 70;

// sysexits' EX_NOINPUT: a utility process whose script cannot be found; the reason is on its
// standard error.
inline constexpr int kExitCodeScriptNotFound = 66;
// The command line cannot be taken apart or fails the URL-argument check; the process reports it
// as 255.
inline constexpr int kExitCodeBadCommandLine = -1;

}  // namespace brindlex

#endif  // SRC_COMMON_EXIT_CODES_H_
