/*
 * Spawns a program with a merged environment, waits for it and reports its peak memory from the
 * kernel's usage record.
 */
#include "bench/common/run_executable.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace brindlex::bench {

long RunExecutable(const std::string& executable,
                   std::vector<std::string> arguments,
                   std::vector<std::string> extra_environment) {
  // argv needs writable char pointers; they point into this copy and the by-value parameters,
  // which live until the return.
  std::string program = executable;
  std::vector<char*> argv = {program.data()};
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<char*> environment;
  // These go first because getenv takes the first match: an extra A=1 hides an inherited A=2.
  for (std::string& entry : extra_environment)
    environment.push_back(entry.data());
  for (char** entry = environ; *entry; ++entry)
    environment.push_back(*entry);
  environment.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environment.data()) != 0)
    return -1;
  int status = 0;
  rusage usage = {};
  wait4(pid, &status, 0, &usage);
  return usage.ru_maxrss;
}

}  // namespace brindlex::bench
