// brindlex-archive: packs a folder into an application archive and lists archives.
//
//   brindlex-archive pack FOLDER OUT.vesk [--unpack PATTERN]...
//   brindlex-archive list ARCHIVE
//
// Exit codes: 0 done, 1 the pack or list failed (with a message), 2 a usage error.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/string_util.h"
#include "tools/archive/archive_packer.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
constexpr std::string_view kUnpackOption = "--unpack";

// Returns the exit code as well as printing, so a caller can end with "return Usage(...)" and main
// passes the value 2 on unchanged.
int Usage(const std::string& problem) {
  std::fprintf(stderr,
               "brindlex-archive: %s\n"
               "usage: brindlex-archive pack FOLDER OUT.vesk [--unpack PATTERN]...\n"
               "       brindlex-archive list ARCHIVE\n"
               "Files matching an unpack pattern (by path, folder or name; \"*.node\") are left\n"
               "in OUT.vesk.unpacked/ beside the archive.\n",
               problem.c_str());
  return kExitUsage;
}

int Fail(const std::string& error) {
  std::fprintf(stderr, "brindlex-archive: %s\n", error.c_str());
  return kExitFailure;
}

int RunPack(const std::vector<std::string_view>& arguments) {
  std::vector<std::string_view> paths;
  std::vector<std::string> unpack_patterns;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    // The argument after the option is taken as the pattern whatever it looks like, even if it
    // begins with "--". The ++i below consumes it, so the loop does not count it again as a path.
    if (argument == kUnpackOption) {
      if (i + 1 == arguments.size())
        return Usage("--unpack needs a pattern");
      unpack_patterns.emplace_back(arguments[++i]);
    } else if (base::StartsWith(argument, std::string(kUnpackOption) + "=")) {
      // The + 1 skips the equals sign: "--unpack=*.node" yields "*.node", and "--unpack=" yields
      // an empty pattern instead of an error.
      unpack_patterns.emplace_back(argument.substr(kUnpackOption.size() + 1));
    } else if (base::StartsWith(argument, "--")) {
      // Reached only once both spellings of the unpack option have been ruled out. A folder whose
      // name starts with "--" can still be given as "./--name".
      return Usage("unknown option " + std::string(argument));
    } else {
      paths.push_back(argument);
    }
  }
  if (paths.size() != 2)
    return Usage("pack takes a folder and an archive path");
  std::string error;
  if (!brindlex::archive_tool::PackFolder(base::FilePath(paths[0]), base::FilePath(paths[1]),
                                          unpack_patterns, &error)) {
    return Fail(error);
  }
  return 0;
}

int RunList(const std::vector<std::string_view>& arguments) {
  if (arguments.size() != 1)
    return Usage("list takes one archive path");
  std::vector<std::string> lines;
  std::string error;
  if (!brindlex::archive_tool::ListArchive(base::FilePath(arguments[0]), &lines, &error))
    return Fail(error);
  for (const std::string& line : lines)
    std::printf("%s\n", line.c_str());
  // Standard output may still be buffered here, so a write that fails at this last flush, as on a
  // full disk, turns into exit code 1.
  return std::fflush(stdout) == 0 ? 0 : Fail("cannot write the listing");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return Usage("no command");
  const std::string_view command = argv[1];
  // With argc == 2 the range is empty, and RunPack or RunList reports the missing paths. The views
  // point into argv, which outlives them.
  const std::vector<std::string_view> arguments(argv + 2, argv + argc);
  if (command == "pack")
    return RunPack(arguments);
  if (command == "list")
    return RunList(arguments);
  return Usage("unknown command " + std::string(command));
}
