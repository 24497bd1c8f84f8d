// The exit codes that the engine itself ends a process with.
#ifndef ENGINE_CONTENT_RESULT_CODES_H_
#define ENGINE_CONTENT_RESULT_CODES_H_

namespace content {

// A process whose type has no main function.
inline constexpr int kExitCodeUnknownProcessType = 1;

// sysexits' EX_SOFTWARE: the program cannot do what it was asked, through no fault of the input.
// The main process ends with it when the embedder gives no browser main parts, a child process
// when its type's main is not part of this build.
inline constexpr int kExitCodeNoBrowserMainParts = 70;
inline constexpr int kExitCodeChildMainNotBuilt = 70;

// sysexits' EX_USAGE: a renderer started without a usable channel to its main process.
inline constexpr int kExitCodeRendererCannotStart = 64;

// sysexits' EX_USAGE as well: a utility process started without a usable channel, or for a
// service its client does not offer.
inline constexpr int kExitCodeUtilityCannotStart = 64;

// What a service's connection reports when its utility process could not be started at all: the
// shells' code for a program that cannot be run.
inline constexpr int kExitCodeServiceLaunchFailed = 127;

// sysexits' EX_OSERR: a child process whose script engine ran out of memory ends with it, so
// that its host reports it as out of memory rather than as a crash.
inline constexpr int kExitCodeOutOfMemory = 71;

}  // namespace content

#endif  // ENGINE_CONTENT_RESULT_CODES_H_
