#include "src/startup/command_line_arguments.h"

#include <cstddef>

namespace brindlex {

namespace {

// Never destroyed: readers on other threads may still hold a reference while the process ends.
std::vector<std::string>& ArgumentStore() {
  static auto* const store = new std::vector<std::string>();
  return *store;
}

}  // namespace

void StoreCommandLineArguments(int argc, const char* const* argv) {
  std::vector<std::string>& store = ArgumentStore();
  if (argc <= 0 || !argv) {
    store.clear();
    return;
  }
  const size_t count = static_cast<size_t>(argc);
  // Existing elements are overwritten in place, missing ones appended, surplus ones removed.
  store.resize(count);
  for (size_t i = 0; i < count; ++i)
    store[i].assign(argv[i] ? argv[i] : "");
}

const std::vector<std::string>& GetCommandLineArguments() {
  return ArgumentStore();
}

}  // namespace brindlex
