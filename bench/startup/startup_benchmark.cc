// Start-up benchmark of the plain script runtime.
//
// Runs, alternately and the given number of times each (default 20):
//   BRINDLEX_RUN_AS_NODE=1 brindlex -e 0        the runtime's road
//   bare_node_embedder -e 0                     the same libnode, embedded with nothing else
//   node -e 0                                   the machine's own Node.js, for reference
// and prints the median wall time and the largest peak RSS of each, and the ratio of the
// runtime's median to the bare embedder's (target: at most 1.15). The ratio compares two
// embedders of one library in one run on one machine; the machine's node is another Node version
// with a start-up snapshot and only shows where the floor lies.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr int kDefaultRuns = 20;
constexpr double kTargetRatio = 1.15;
constexpr char kMachineNode[] = "/usr/bin/node";

struct Command {
  const char* label;
  std::string executable;
  std::vector<std::string> argv;
  std::vector<std::string> extra_environment;
};

struct Sample {
  double wall_ms;
  long peak_rss_kb;
};

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// One run of `command`, its output thrown away; nothing when it could not run or failed.
std::optional<Sample> RunOnce(const Command& command) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    if (text.rfind("BRINDLEX_", 0) != 0 && text.rfind("NODE_OPTIONS=", 0) != 0)
      environment.push_back(text);
  }
  environment.insert(environment.end(), command.extra_environment.begin(),
                     command.extra_environment.end());
  std::vector<std::string> argv = command.argv;
  std::vector<char*> argv_pointers = Pointers(argv);
  std::vector<char*> environment_pointers = Pointers(environment);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, command.executable.c_str(), &actions, nullptr,
                                  argv_pointers.data(), environment_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return std::nullopt;
  int status = 0;
  rusage usage = {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return Sample{std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss};
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
  std::vector<Command> commands = {
      {"brindlex (script runtime)",
       BRINDLEX_EXECUTABLE,
       {"brindlex", "-e", "0"},
       {"BRINDLEX_RUN_AS_NODE=1"}},
      {"bare libnode embedder", BARE_NODE_EMBEDDER, {"bare_node_embedder", "-e", "0"}, {}},
  };
  if (access(kMachineNode, X_OK) == 0)
    commands.push_back({"machine's node (reference)", kMachineNode, {"node", "-e", "0"}, {}});

  std::vector<std::vector<double>> wall(commands.size());
  std::vector<long> peak_rss(commands.size(), 0);
  // One warm-up run each, so that the first measured run does not pay for a cold page cache.
  for (const Command& command : commands) {
    if (!RunOnce(command)) {
      std::fprintf(stderr, "startup_benchmark: %s did not run (%s)\n", command.label,
                   command.executable.c_str());
      return 1;
    }
  }
  for (int run = 0; run < runs; ++run) {
    for (size_t i = 0; i < commands.size(); ++i) {
      const std::optional<Sample> sample = RunOnce(commands[i]);
      if (!sample) {
        std::fprintf(stderr, "startup_benchmark: %s failed\n", commands[i].label);
        return 1;
      }
      wall[i].push_back(sample->wall_ms);
      peak_rss[i] = std::max(peak_rss[i], sample->peak_rss_kb);
    }
  }

  std::printf("%-30s %12s %14s\n", "command (-e 0)", "median ms", "peak RSS MiB");
  for (size_t i = 0; i < commands.size(); ++i) {
    std::printf("%-30s %12.1f %14.1f\n", commands[i].label, Median(wall[i]),
                static_cast<double>(peak_rss[i]) / 1024.0);
  }
  const double ratio = Median(wall[0]) / Median(wall[1]);
  std::printf("\nratio brindlex / bare embedder: %.3f (target <= %.2f: %s), %d runs each\n", ratio,
              kTargetRatio, ratio <= kTargetRatio ? "met" : "missed", runs);
  if (commands.size() > 2)
    std::printf("ratio brindlex / machine's node: %.3f (reference only)\n",
                Median(wall[0]) / Median(wall[2]));
  return 0;
}
