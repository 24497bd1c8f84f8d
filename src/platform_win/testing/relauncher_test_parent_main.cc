// A main process for the relauncher's tests: starts the relauncher for the vector after "--",
// waits a little, writes the time it ends (nanoseconds since the epoch) to the marker file, and
// ends.
//
//   relauncher_test_parent <brindlex> <marker file> -- <new instance's argv...>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/file_path.h"
#include "engine/base/utf_string_conversions.h"
#include "src/platform_win/relauncher.h"

int main(int argc, char** argv) {
  if (argc < 5 || std::string(argv[3]) != "--")
    return 2;
  std::vector<std::u16string> new_argv;
  for (int i = 4; i < argc; ++i)
    new_argv.push_back(base::UTF8ToUTF16(argv[i]));
  if (!brindlex::LaunchRelauncherHelper(base::FilePath(argv[1]), {}, new_argv))
    return 3;
  usleep(300 * 1000);
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  FILE* marker = std::fopen(argv[2], "w");
  if (!marker)
    return 4;
  std::fprintf(marker, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
  std::fclose(marker);
  return 0;
}
