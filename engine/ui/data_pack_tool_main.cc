// brindlex-data-pack: writes a data pack (data_pack.h) from files.
//
//   brindlex-data-pack <output> [<id>=<file> ...]
//
// Every <file> becomes the resource <id> (0 to 65535). Exit code 0 on success, 1 when a file
// cannot be read or the pack cannot be written, 2 for a bad command line.
#include <cstdio>
#include <map>
#include <string>
#include <string_view>

#include "engine/base/file_path.h"
#include "engine/base/files.h"
#include "engine/base/string_number_conversions.h"
#include "engine/ui/data_pack.h"

namespace {

int Usage() {
  std::fputs("usage: brindlex-data-pack <output> [<id>=<file> ...]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return Usage();
  std::map<int, std::string> resources;
  for (int i = 2; i < argc; ++i) {
    const std::string_view entry = argv[i];
    const size_t equals = entry.find('=');
    int id = 0;
    if (equals == std::string_view::npos || !base::StringToInt(entry.substr(0, equals), &id) ||
        id < 0 || id > 0xffff || resources.count(id)) {
      std::fprintf(stderr, "brindlex-data-pack: bad or repeated entry \"%s\"\n", argv[i]);
      return Usage();
    }
    std::string bytes;
    const base::FilePath file(entry.substr(equals + 1));
    if (!base::ReadFileToStringWithMaxSize(file, &bytes, ui::kMaxDataPackSize)) {
      std::fprintf(stderr, "brindlex-data-pack: cannot read %s\n", file.value().c_str());
      return 1;
    }
    resources.emplace(id, std::move(bytes));
  }
  if (!ui::DataPack::WriteToDisk(resources, base::FilePath(argv[1]))) {
    std::fprintf(stderr, "brindlex-data-pack: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
