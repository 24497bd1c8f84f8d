#include "src/startup/road_not_built.h"

#include <cstdio>

namespace brindlex {

namespace {

std::string PrintableText(std::string_view text) {
  std::string printable;
  printable.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && c != '\\') {
      printable.push_back(c);
      continue;
    }
    char escaped[5];
    std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
    printable.append(escaped);
  }
  return printable;
}

}  // namespace

std::string ContentMainNotBuiltLine(std::string_view process_type) {
  return std::string(kContentMainNotBuiltLine) +
         PrintableText(process_type.empty() ? kMainProcessTypeName : process_type);
}

int ReportRoadNotBuilt(std::string_view line) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
  return kExitCodeRoadNotBuilt;
}

}  // namespace brindlex
