// Starting a benchmark's child process and waiting for it.
//
// Threading: any thread; blocks until the child has ended.
#ifndef BENCH_COMMON_RUN_EXECUTABLE_H_
#define BENCH_COMMON_RUN_EXECUTABLE_H_

#include <string>
#include <vector>

namespace brindlex::bench {

// Runs `executable` with `arguments`, with `extra_environment` before the process's own, and
// waits for it. Answers the child's peak resident size in KiB, or -1 when it cannot start.
long RunExecutable(const std::string& executable,
                   std::vector<std::string> arguments,
                   std::vector<std::string> extra_environment);

}  // namespace brindlex::bench

#endif  // BENCH_COMMON_RUN_EXECUTABLE_H_
