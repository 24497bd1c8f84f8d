// CommandLine: a program, its switches and its plain arguments.
//
// Parsing (the constructors from an argument vector): the first entry is the program. Every later
// entry that starts with "--" or "-" and has a name after the prefix is a switch; "--name=value"
// gives the switch a value (split at the first '='), "--name" an empty one. Names keep their case,
// and a later duplicate overrides the value of an earlier one. The first bare "--" ends switch
// parsing: it is kept in argv() but is not an argument itself, and every entry after it is a plain
// argument, even one that starts with dashes. A lone "-" is a plain argument.
//
// argv() keeps the entries in the order they were given, so that a relaunch sees what this process
// saw. Appended switches go before the "--" separator when there is one, and appending a plain
// argument that would read as a switch first appends a "--" separator: an argument taken from
// outside (a file name such as "--foo") never turns into a switch on relaunch.
//
// Values are byte strings: UTF-8 on this platform, but not checked. GetSwitchValueASCII() answers
// "" for a value that is not pure ASCII, so callers that expect a keyword are never handed other
// bytes.
//
// Threading: a CommandLine is thread-compatible. The process-wide instance is set up by Init() on
// the primary thread before other threads start; afterwards any thread may read it, and nobody
// changes it.
#ifndef ENGINE_BASE_COMMAND_LINE_H_
#define ENGINE_BASE_COMMAND_LINE_H_

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/file_path.h"

namespace base {

// The texts that start a switch, longest first, and the one that ends switch parsing.
inline constexpr std::string_view kSwitchPrefix = "--";
inline constexpr std::string_view kShortSwitchPrefix = "-";
inline constexpr std::string_view kSwitchTerminator = "--";
inline constexpr char kSwitchValueSeparator = '=';

class CommandLine {
 public:
  using StringVector = std::vector<std::string>;
  // Transparent comparison, so that lookups by std::string_view make no copy.
  using SwitchMap = std::map<std::string, std::string, std::less<>>;

  enum NoProgram { NO_PROGRAM };

  // An empty program and nothing else.
  explicit CommandLine(NoProgram);
  explicit CommandLine(const FilePath& program);
  // Parses `argc` entries of `argv`. A non-positive count or a null vector gives an empty
  // program; a null entry counts as an empty argument.
  CommandLine(int argc, const char* const* argv);
  explicit CommandLine(const StringVector& argv);
  CommandLine(const CommandLine&);
  CommandLine& operator=(const CommandLine&);
  CommandLine(CommandLine&&) noexcept;
  CommandLine& operator=(CommandLine&&) noexcept;
  ~CommandLine();

  // Sets up the process-wide command line from main()'s arguments. Returns false, and changes
  // nothing, when it was already set up. Primary thread, before other threads start.
  static bool Init(int argc, const char* const* argv);
  // Drops the process-wide command line so that Init() can run again. For tests and for entry
  // roles that initialise afresh; nothing may hold the old pointer.
  static void Reset();
  static bool InitializedForCurrentProcess();
  // The process-wide command line; CHECKs that Init() ran. Owned by this class.
  static CommandLine* ForCurrentProcess();

  // The program, the switches and the arguments, as they would be passed on a relaunch.
  StringVector argv() const;

  FilePath GetProgram() const;
  void SetProgram(const FilePath& program);

  bool HasSwitch(std::string_view name) const;
  // The value, or "" when the switch is absent or its value is not pure ASCII.
  std::string GetSwitchValueASCII(std::string_view name) const;
  // The value's bytes as given, or "" when the switch is absent.
  std::string GetSwitchValueNative(std::string_view name) const;
  FilePath GetSwitchValuePath(std::string_view name) const;
  const SwitchMap& GetSwitches() const;

  // True for a name that AppendSwitch*() accepts: not empty, without '=' or NUL. Callers that
  // take names from outside check with this first.
  static bool IsValidSwitchName(std::string_view name);

  // `name` is given without its prefix. An invalid name (see IsValidSwitchName()) is logged and
  // ignored: an empty one would write the "--" that ends switch parsing. An empty value writes the
  // bare switch.
  void AppendSwitch(std::string_view name);
  void AppendSwitchASCII(std::string_view name, std::string_view value);
  void AppendSwitchNative(std::string_view name, std::string_view value);
  void AppendSwitchPath(std::string_view name, const FilePath& value);
  // Removes the switch and every entry in argv() that set it.
  void RemoveSwitch(std::string_view name);

  void AppendArg(std::string_view arg);
  // The plain (non-switch) arguments, in order; the "--" separator is not among them.
  StringVector GetArgs() const;

  // argv() joined by spaces, for logs. Entries that hold white space, quotes, backslashes or
  // control characters, or are empty, are put in double quotes with '"' and '\\' escaped and
  // control characters written as \xNN, so a crafted argument cannot forge a second log line.
  std::string GetCommandLineString() const;

 private:
  struct ParsedSwitch {
    std::string name;
    std::string value;
  };
  // The switch that `entry` sets, if it is written as one.
  static std::optional<ParsedSwitch> ParseSwitch(std::string_view entry);

  void InitFromArgv(const StringVector& argv);
  void AppendSwitchEntry(std::string_view name, std::string_view value);

  // argv_[0] is the program; the rest in the order given.
  StringVector argv_;
  SwitchMap switches_;
  // Index in argv_ of the "--" that ended switch parsing, if any.
  std::optional<size_t> terminator_index_;
};

}  // namespace base

#endif  // ENGINE_BASE_COMMAND_LINE_H_
