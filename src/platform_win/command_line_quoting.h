// Command lines that the platform's parsing (winsys::CommandLineToArgvW) splits back into the
// arguments they were built from, whatever those hold: spaces, quotes, backslashes, nothing.
//
// Threading: any thread.
#ifndef SRC_PLATFORM_WIN_COMMAND_LINE_QUOTING_H_
#define SRC_PLATFORM_WIN_COMMAND_LINE_QUOTING_H_

#include <string>
#include <string_view>
#include <vector>

namespace brindlex {

enum class Quoting {
  // Quotes only an argument that is empty or holds a space, tab, new line or quote.
  kWhereNeeded,
  kAlways,
};

// Appends `argument` to `line` (after a space when `line` is not empty), escaping its quotes and
// the backslashes before them.
void AppendQuotedArgument(std::u16string_view argument, Quoting quoting, std::u16string* line);

// One command line of `argv`, each argument quoted where needed.
std::u16string BuildQuotedCommandLine(const std::vector<std::u16string>& argv);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_COMMAND_LINE_QUOTING_H_
