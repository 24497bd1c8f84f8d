// Start-up benchmark of the plain script runtime and of the main process.
//
// Runs, alternately and the given number of times each (default 20):
//   BRINDLEX_RUN_AS_NODE=1 brindlex -e 0        the runtime's role
//   bare_node_embedder -e 0                     the same libnode, embedded with nothing else
//   node -e 0                                   the machine's own Node.js, for reference
//   brindlex APP                                the main process, the application in a folder
//   brindlex APP.vesk                           the same application packed into an archive
// and prints the median wall time and the largest peak RSS of each, and the ratio of the
// runtime's median to the bare embedder's (target: at most 1.15). The ratio compares two
// embedders of one library in one run on one machine; the machine's node is another Node version
// with a start-up snapshot and only shows where the floor lies.
//
// The application (made in a temporary folder, and packed with brindlex-archive, at every run of
// the benchmark) writes one line as the first line of its main script and ends. For the main
// process the benchmark also prints the median time from spawn to that line, and both medians
// as ratios to the plain script runtime's start measured in the same run (no target: they show
// what the engine's start-up stages cost on top of Node's).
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
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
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
  // From spawn to the first byte on standard output; none when nothing was written.
  std::optional<double> first_output_ms;
};

// The benchmark's application: its first line says so on standard output.
constexpr char kAppPackageJson[] =
    R"({ "name": "startup-bench", "version": "1.0.0", "main": "main.js" })";
constexpr char kAppMainScript[] =
    "process.stdout.write('first line\\n');\n"
    "// What an application's main script typically pulls in before it does anything.\n"
    "const path = require('path');\n"
    "const fs = require('fs');\n"
    "fs.existsSync(path.join(__dirname, 'package.json'));\n";

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts)
    pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// One run of `command`, its output read and thrown away; nothing when it could not run or
// failed.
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

  int output[2];
  if (pipe2(output, O_CLOEXEC) != 0)
    return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, command.executable.c_str(), &actions, nullptr,
                                  argv_pointers.data(), environment_pointers.data());
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    return std::nullopt;
  }
  std::optional<double> first_output_ms;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(output[0], buffer, sizeof(buffer));
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    if (!first_output_ms) {
      first_output_ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
    }
  }
  close(output[0]);
  int status = 0;
  rusage usage = {};
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  const auto end = std::chrono::steady_clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return Sample{std::chrono::duration<double, std::milli>(end - start).count(), usage.ru_maxrss,
                first_output_ms};
}

bool WriteFile(const std::filesystem::path& path, const char* text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
  return static_cast<bool>(file.flush());
}

// The application in `folder`/app, packed into `folder`/packed/app.vesk. False with a message
// when either could not be made.
bool MakeApplication(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder / "app", error);
  std::filesystem::create_directories(folder / "packed", error);
  if (error || !WriteFile(folder / "app" / "package.json", kAppPackageJson) ||
      !WriteFile(folder / "app" / "main.js", kAppMainScript)) {
    std::fprintf(stderr, "startup_benchmark: cannot write the application under %s\n",
                 folder.c_str());
    return false;
  }
  const Command pack = {"brindlex-archive",
                        BRINDLEX_ARCHIVE_TOOL,
                        {"brindlex-archive", "pack", (folder / "app").string(),
                         (folder / "packed" / "app.vesk").string()},
                        {}};
  if (!RunOnce(pack)) {
    std::fprintf(stderr, "startup_benchmark: brindlex-archive could not pack the application\n");
    return false;
  }
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
  char folder_template[] = "/tmp/brindlex-startup-bench-XXXXXX";
  if (!mkdtemp(folder_template)) {
    std::perror("startup_benchmark: mkdtemp");
    return 1;
  }
  const std::filesystem::path folder = folder_template;
  struct RemoveFolder {
    ~RemoveFolder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
  } remove_folder{folder};
  if (!MakeApplication(folder))
    return 1;
  // The main process keeps its user data (local state, session files) in the benchmark's folder.
  const std::vector<std::string> main_process_environment = {
      "HOME=" + folder.string(), "XDG_CONFIG_HOME=" + (folder / "config").string(),
      "XDG_CACHE_HOME=" + (folder / "cache").string(),
      "XDG_DATA_HOME=" + (folder / "data").string()};

  std::vector<Command> commands = {
      {"brindlex (script runtime)",
       BRINDLEX_EXECUTABLE,
       {"brindlex", "-e", "0"},
       {"BRINDLEX_RUN_AS_NODE=1"}},
      {"bare libnode embedder", BARE_NODE_EMBEDDER, {"bare_node_embedder", "-e", "0"}, {}},
  };
  // Indexes of the two main-process commands, which come after the reference.
  if (access(kMachineNode, X_OK) == 0)
    commands.push_back({"machine's node (reference)", kMachineNode, {"node", "-e", "0"}, {}});
  const size_t first_main_process = commands.size();
  commands.push_back({"brindlex main, app folder",
                      BRINDLEX_EXECUTABLE,
                      {"brindlex", (folder / "app").string()},
                      main_process_environment});
  commands.push_back({"brindlex main, app archive",
                      BRINDLEX_EXECUTABLE,
                      {"brindlex", (folder / "packed" / "app.vesk").string()},
                      main_process_environment});

  std::vector<std::vector<double>> wall(commands.size());
  std::vector<std::vector<double>> first_line(commands.size());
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
      if (i >= first_main_process && !sample->first_output_ms) {
        std::fprintf(stderr, "startup_benchmark: %s ran without its first line\n",
                     commands[i].label);
        return 1;
      }
      wall[i].push_back(sample->wall_ms);
      if (sample->first_output_ms)
        first_line[i].push_back(*sample->first_output_ms);
      peak_rss[i] = std::max(peak_rss[i], sample->peak_rss_kb);
    }
  }

  std::printf("%-30s %12s %14s %14s\n", "command", "median ms", "peak RSS MiB", "first line ms");
  for (size_t i = 0; i < commands.size(); ++i) {
    std::printf("%-30s %12.1f %14.1f", commands[i].label, Median(wall[i]),
                static_cast<double>(peak_rss[i]) / 1024.0);
    if (first_line[i].empty())
      std::printf(" %14s\n", "-");
    else
      std::printf(" %14.1f\n", Median(first_line[i]));
  }
  const double ratio = Median(wall[0]) / Median(wall[1]);
  std::printf("\nratio brindlex / bare embedder: %.3f (target <= %.2f: %s), %d runs each\n", ratio,
              kTargetRatio, ratio <= kTargetRatio ? "met" : "missed", runs);
  if (commands.size() > 2)
    std::printf("ratio brindlex / machine's node: %.3f (reference only)\n",
                Median(wall[0]) / Median(wall[2]));
  // The main process against the plain script runtime's start (commands[0]).
  for (size_t i = first_main_process; i < commands.size(); ++i) {
    std::printf("ratio %s / script runtime: first line %.3f, exit %.3f\n", commands[i].label,
                Median(first_line[i]) / Median(wall[0]), Median(wall[i]) / Median(wall[0]));
  }
  return 0;
}
