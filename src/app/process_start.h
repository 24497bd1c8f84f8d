// What a process does first with what the kernel gave it, before any of the runtime runs.
//
// Threading: primary thread, first thing in main(), before any other thread exists.
#ifndef SRC_APP_PROCESS_START_H_
#define SRC_APP_PROCESS_START_H_

namespace brindlex {

// Opens the null device on each of the standard descriptors (0, 1, 2) that the process was started
// without. Otherwise the first files the runtime opens would take those numbers, and whatever is
// meant for standard output or error (a log line, console.log) would land in them. Ends the
// process when a missing descriptor cannot be filled.
void FillClosedStandardDescriptors();

// Hands the kernel's argument memory to the script runtime's loop library, which rewrites it when
// a script sets process.title; it has to be the original, contiguous memory, or a longer title
// overwrites whatever lies beyond an argument. Answers the copy of the arguments that the process
// reads from then on. Once per process.
char** TakeOverArgumentMemory(int argc, char** argv);

}  // namespace brindlex

#endif  // SRC_APP_PROCESS_START_H_
