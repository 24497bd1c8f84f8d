// brindlex-fuses: reads and flips the feature fuses of a Brindlex executable file.
//
//   brindlex-fuses read FILE
//   brindlex-fuses write FILE --fuse N=on|off|0xHH [--fuse ...]
//
// `write` changes the file in place: run it on a copy that you made for packaging.
// Exit codes: 0 done, 1 the file was refused or could not be changed, 2 usage error.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tools/fuses/fuse_editor.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitRefused = 1;
constexpr int kExitUsage = 2;

constexpr std::string_view kFuseOption = "--fuse";

int Usage() {
  std::fputs(
      "usage: brindlex-fuses read FILE\n"
      "       brindlex-fuses write FILE --fuse N=on|off|0xHH [--fuse N=...]\n",
      stderr);
  return kExitUsage;
}

int Refuse(const std::string& path, const std::string& error) {
  std::fprintf(stderr, "brindlex-fuses: %s: %s\n", path.c_str(), error.c_str());
  return kExitRefused;
}

// `fuse` indexes kFuseNames unchecked, so callers must keep it below kFuseCount. The name goes
// through a std::string because %s needs a terminated text, which a string_view does not promise.
void PrintFuse(size_t fuse, uint8_t value) {
  std::printf("%zu %-18s %s\n", fuse, std::string(brindlex::kFuseNames[fuse]).c_str(),
              brindlex::fuses::DescribeFuseByte(value).c_str());
}

int Read(const std::string& path) {
  brindlex::fuses::FuseBlockView block;
  std::string error;
  if (!brindlex::fuses::ReadFuseFile(path, &block, &error))
    return Refuse(path, error);
  // Reached only after ReadFuseFile succeeded, so the offset and the fuse bytes printed below come
  // from a filled `block`.
  std::printf("fuse block at offset 0x%zx, version %u, %zu fuses\n", block.offset,
              unsigned{brindlex::kFuseBlockVersion}, brindlex::kFuseCount);
  for (size_t fuse = 0; fuse < brindlex::kFuseCount; ++fuse)
    PrintFuse(fuse, block.fuses[fuse]);
  return kExitOk;
}

// Parses every option before the file is touched: one bad assignment among several good ones ends
// the run with nothing written.
int Write(const std::string& path, const std::vector<std::string_view>& options) {
  std::vector<brindlex::fuses::FuseAssignment> assignments;
  for (size_t i = 0; i < options.size(); ++i) {
    std::string_view text;
    // A trailing "--fuse" without a value fails this test. It also fails the next one, since its
    // first seven characters are not "--fuse=", and so ends as an unexpected argument.
    if (options[i] == kFuseOption && i + 1 < options.size()) {
      // Steps over the value too, so the loop does not read it as an option.
      text = options[++i];
    } else if (options[i].substr(0, kFuseOption.size() + 1) == std::string(kFuseOption) + "=") {
      // For "--fuse=3=on" this drops the first 7 characters and leaves "3=on", the same text that
      // the two-argument form gives.
      text = options[i].substr(kFuseOption.size() + 1);
    } else {
      std::fprintf(stderr, "brindlex-fuses: unexpected argument \"%.*s\"\n",
                   static_cast<int>(options[i].size()), options[i].data());
      return Usage();
    }
    brindlex::fuses::FuseAssignment assignment;
    std::string error;
    if (!brindlex::fuses::ParseFuseAssignment(text, &assignment, &error)) {
      std::fprintf(stderr, "brindlex-fuses: %s\n", error.c_str());
      return kExitUsage;
    }
    assignments.push_back(assignment);
  }
  // A `write` without assignments is a usage error, and the file is not opened.
  if (assignments.empty())
    return Usage();
  brindlex::fuses::FuseBlockView before;
  std::string error;
  if (!brindlex::fuses::WriteFuseFile(path, assignments, &before, &error))
    return Refuse(path, error);
  // The old value comes from `before`, handed back by WriteFuseFile, and the new one from the
  // assignment; the file is not read again.
  for (const brindlex::fuses::FuseAssignment& assignment : assignments) {
    std::printf("%zu %-18s %s -> %s\n", assignment.fuse,
                std::string(brindlex::kFuseNames[assignment.fuse]).c_str(),
                brindlex::fuses::DescribeFuseByte(before.fuses[assignment.fuse]).c_str(),
                brindlex::fuses::DescribeFuseByte(assignment.value).c_str());
  }
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  // Guards argv[1] and argv[2], and keeps argv + 3 within the array: with argc of 3 the options
  // are an empty range.
  if (argc < 3)
    return Usage();
  const std::string_view command = argv[1];
  const std::string path = argv[2];
  const std::vector<std::string_view> options(argv + 3, argv + argc);
  // `read` takes no options, so one with extra arguments falls through to the usage text.
  if (command == "read" && options.empty())
    return Read(path);
  if (command == "write")
    return Write(path, options);
  return Usage();
}
