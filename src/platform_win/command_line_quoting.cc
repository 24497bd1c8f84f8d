/*
 * Joins arguments into one command line, putting a space between them and adding quotes and
 * backslashes so that splitting the line gives the same arguments back.
 */
#include "src/platform_win/command_line_quoting.h"

namespace brindlex {

namespace {

bool NeedsQuotes(std::u16string_view argument) {
  return argument.empty() || argument.find_first_of(u" \t\n\v\"") != std::u16string_view::npos;
}

}  // namespace

void AppendQuotedArgument(std::u16string_view argument, Quoting quoting, std::u16string* line) {
  // An empty first argument has already put "" in the line, so the second one still gets its
  // space.
  if (!line->empty())
    *line += u' ';
  if (quoting == Quoting::kWhereNeeded && !NeedsQuotes(argument)) {
    *line += argument;
    return;
  }
  *line += u'"';
  for (size_t i = 0; i < argument.size();) {
    if (argument[i] == u'\\') {
      size_t run = 0;
      while (i + run < argument.size() && argument[i + run] == u'\\')
        ++run;
      // Backslashes count only before a quote, the closing one included: there they are doubled.
      const bool before_quote = i + run == argument.size() || argument[i + run] == u'"';
      // In a\"b the one backslash becomes two and the quote's own escape makes three; in "C:\a b"
      // it stays single.
      line->append(before_quote ? 2 * run : run, u'\\');
      i += run;
      continue;
    }
    if (argument[i] == u'"')
      *line += u'\\';
    *line += argument[i];
    ++i;
  }
  *line += u'"';
}

std::u16string BuildQuotedCommandLine(const std::vector<std::u16string>& argv) {
  std::u16string line;
  for (const std::u16string& argument : argv)
    AppendQuotedArgument(argument, Quoting::kWhereNeeded, &line);
  return line;
}

}  // namespace brindlex
