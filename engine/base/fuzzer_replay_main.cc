// Runs a fuzz target's entry point over saved inputs, for builds without libFuzzer: every file
// named on the command line and every regular file inside each directory named there. A crash or
// a failed check inside the target ends the process and so fails the test that runs this.
//
// Usage: <replay binary> FILE_OR_DIRECTORY...
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Appends the inputs named by `argument`; returns false (with a message) when it names nothing
// readable.
bool CollectInputs(const std::filesystem::path& argument,
                   std::vector<std::filesystem::path>* inputs) {
  std::error_code error;
  if (std::filesystem::is_directory(argument, error)) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(argument, error)) {
      if (entry.is_regular_file(error))
        found.push_back(entry.path());
    }
    if (error) {
      std::fprintf(stderr, "cannot list %s: %s\n", argument.c_str(), error.message().c_str());
      return false;
    }
    // A fixed order makes a failure reproducible from the log.
    std::sort(found.begin(), found.end());
    inputs->insert(inputs->end(), found.begin(), found.end());
    return true;
  }
  if (std::filesystem::is_regular_file(argument, error)) {
    inputs->push_back(argument);
    return true;
  }
  std::fprintf(stderr, "no such input file or directory: %s\n", argument.c_str());
  return false;
}

bool ReadFile(const std::filesystem::path& path, std::string* contents) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return false;
  contents->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return !file.bad();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FILE_OR_DIRECTORY...\n", argv[0]);
    return 2;
  }
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!CollectInputs(argv[i], &inputs))
      return 1;
  }
  // An empty corpus would let the test pass without running anything.
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs found\n");
    return 1;
  }
  for (const auto& path : inputs) {
    std::string contents;
    if (!ReadFile(path, &contents)) {
      std::fprintf(stderr, "cannot read %s\n", path.c_str());
      return 1;
    }
    std::fprintf(stderr, "running %s\n", path.c_str());
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(contents.data()), contents.size());
  }
  std::fprintf(stderr, "replayed %zu inputs\n", inputs.size());
  return 0;
}
