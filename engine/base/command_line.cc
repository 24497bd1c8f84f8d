/*
 * Keeps three views of one command line in step: the entries in order, a map from switch name to
 * latest value, and the index of the separator that ended switch parsing. Construction fills them
 * in one pass over the entries, and the append and remove calls then update them together, so that
 * parsing argv() again yields the same switches and arguments. A single heap-allocated instance
 * serves the whole process, from Init() until Reset().
 */
#include "engine/base/command_line.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/base/logging.h"
#include "engine/base/string_util.h"

namespace base {

namespace {

// Owned here. Null means that Init() has not run, or that Reset() has run since.
CommandLine* g_current_process_command_line = nullptr;

bool NeedsQuoting(std::string_view entry) {
  if (entry.empty())
    return true;
  // The comparison uses the unsigned byte because a plain char may be negative, which would make
  // UTF-8 bytes look like control characters. Bytes above 0x7f do not cause quoting.
  return std::any_of(entry.begin(), entry.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7f || c == '"' || c == '\\' || c == '\'';
  });
}

void AppendQuoted(std::string_view entry, std::string* out) {
  out->push_back('"');
  for (char c : entry) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
    } else if (byte < ' ' || byte == 0x7f) {
      // Room for a backslash, 'x', two hex digits and the closing NUL: a newline becomes the four
      // characters \x0a.
      char escaped[5];
      std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
      out->append(escaped);
    } else {
      out->push_back(c);
    }
  }
  out->push_back('"');
}

}  // namespace

// One empty string stands in for the program, because GetProgram(), SetProgram() and
// RemoveSwitch() all rely on argv_[0] being there.
CommandLine::CommandLine(NoProgram) : argv_(1) {}

CommandLine::CommandLine(const FilePath& program) : argv_(1) {
  SetProgram(program);
}

CommandLine::CommandLine(int argc, const char* const* argv) {
  StringVector entries;
  if (argc > 0 && argv) {
    entries.reserve(static_cast<size_t>(argc));
    for (int i = 0; i < argc; ++i)
      entries.emplace_back(argv[i] ? argv[i] : "");
  }
  InitFromArgv(entries);
}

CommandLine::CommandLine(const StringVector& argv) {
  InitFromArgv(argv);
}

CommandLine::CommandLine(const CommandLine&) = default;
CommandLine& CommandLine::operator=(const CommandLine&) = default;
CommandLine::CommandLine(CommandLine&&) noexcept = default;
CommandLine& CommandLine::operator=(CommandLine&&) noexcept = default;
CommandLine::~CommandLine() = default;

// static
bool CommandLine::Init(int argc, const char* const* argv) {
  if (g_current_process_command_line)
    return false;
  // The entries are copied into strings, so the caller's array need not outlive this call.
  g_current_process_command_line = new CommandLine(argc, argv);
  return true;
}

// static
void CommandLine::Reset() {
  delete g_current_process_command_line;
  g_current_process_command_line = nullptr;
}

// static
bool CommandLine::InitializedForCurrentProcess() {
  return g_current_process_command_line != nullptr;
}

// static
CommandLine* CommandLine::ForCurrentProcess() {
  CHECK(g_current_process_command_line) << "CommandLine::Init() has not run ";
  return g_current_process_command_line;
}

// static
bool CommandLine::IsValidSwitchName(std::string_view name) {
  // A '=' in the name would move the split point: name "a=b" with value "c" would be written as
  // "--a=b=c" and read back as switch "a" with value "b=c".
  return !name.empty() && name.find(kSwitchValueSeparator) == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// static
std::optional<CommandLine::ParsedSwitch> CommandLine::ParseSwitch(std::string_view entry) {
  if (entry == kSwitchTerminator)
    return std::nullopt;
  // The longer prefix has to be tried first, or "--a" would match "-" and yield a switch named
  // "-a".
  for (std::string_view prefix : {kSwitchPrefix, kShortSwitchPrefix}) {
    if (!StartsWith(entry, prefix))
      continue;
    const std::string_view rest = entry.substr(prefix.size());
    const size_t separator = rest.find(kSwitchValueSeparator);
    // Without a separator, find() answers npos and substr() takes the whole rest as the name.
    const std::string_view name = rest.substr(0, separator);
    // Stops here instead of trying the shorter prefix, which would read "--=x" as a switch named
    // "-" with value "x".
    if (name.empty())
      return std::nullopt;
    ParsedSwitch parsed{std::string(name), std::string()};
    if (separator != std::string_view::npos)
      parsed.value = std::string(rest.substr(separator + 1));
    return parsed;
  }
  return std::nullopt;
}

void CommandLine::InitFromArgv(const StringVector& argv) {
  argv_.assign(1, argv.empty() ? std::string() : argv[0]);
  switches_.clear();
  terminator_index_.reset();
  for (size_t i = 1; i < argv.size(); ++i) {
    const std::string& entry = argv[i];
    if (!terminator_index_ && entry == kSwitchTerminator) {
      // The separator is pushed at the end of this pass, so the current size is the index it will
      // get: 2 for {"app", "--before", "--"}.
      terminator_index_ = argv_.size();
    } else if (!terminator_index_) {
      if (std::optional<ParsedSwitch> parsed = ParseSwitch(entry))
        switches_.insert_or_assign(std::move(parsed->name), std::move(parsed->value));
    }
    argv_.push_back(entry);
  }
}

CommandLine::StringVector CommandLine::argv() const {
  return argv_;
}

FilePath CommandLine::GetProgram() const {
  return FilePath(argv_[0]);
}

void CommandLine::SetProgram(const FilePath& program) {
  argv_[0] = program.value();
}

bool CommandLine::HasSwitch(std::string_view name) const {
  return switches_.find(name) != switches_.end();
}

std::string CommandLine::GetSwitchValueASCII(std::string_view name) const {
  const auto it = switches_.find(name);
  if (it == switches_.end())
    return std::string();
  if (!IsStringASCII(it->second)) {
    // Names the switch but leaves its value out, so the non-ASCII bytes do not reach the log.
    LOG(WARNING) << "Value of switch --" << name << " is not ASCII; ignored";
    return std::string();
  }
  return it->second;
}

std::string CommandLine::GetSwitchValueNative(std::string_view name) const {
  const auto it = switches_.find(name);
  return it == switches_.end() ? std::string() : it->second;
}

FilePath CommandLine::GetSwitchValuePath(std::string_view name) const {
  return FilePath(GetSwitchValueNative(name));
}

const CommandLine::SwitchMap& CommandLine::GetSwitches() const {
  return switches_;
}

void CommandLine::AppendSwitch(std::string_view name) {
  AppendSwitchEntry(name, std::string_view());
}

void CommandLine::AppendSwitchASCII(std::string_view name, std::string_view value) {
  AppendSwitchEntry(name, value);
}

void CommandLine::AppendSwitchNative(std::string_view name, std::string_view value) {
  AppendSwitchEntry(name, value);
}

void CommandLine::AppendSwitchPath(std::string_view name, const FilePath& value) {
  AppendSwitchEntry(name, value.value());
}

// All AppendSwitch*() calls end here. An earlier entry for the same name stays in argv_; because
// the new one comes after it, a new parse also lets the new value win, matching the map.
void CommandLine::AppendSwitchEntry(std::string_view name, std::string_view value) {
  if (!IsValidSwitchName(name)) {
    LOG(ERROR) << "Refusing to append a switch with an invalid name";
    return;
  }
  std::string entry(kSwitchPrefix);
  entry.append(name);
  if (!value.empty()) {
    entry.push_back(kSwitchValueSeparator);
    entry.append(value);
  }
  if (terminator_index_) {
    // Inserting at the separator's index pushes the separator one place right, so the index must
    // follow. With {"app", "x", "--"}, the new switch takes index 2 and the separator moves to 3.
    argv_.insert(argv_.begin() + static_cast<std::ptrdiff_t>(*terminator_index_), std::move(entry));
    ++*terminator_index_;
  } else {
    argv_.push_back(std::move(entry));
  }
  switches_.insert_or_assign(std::string(name), std::string(value));
}

void CommandLine::RemoveSwitch(std::string_view name) {
  const auto it = switches_.find(name);
  if (it == switches_.end())
    return;
  switches_.erase(it);
  // Entries from the separator on are plain arguments, so one spelled like this switch must
  // survive.
  const size_t switch_end = terminator_index_.value_or(argv_.size());
  // Starts after the program, which is kept even if it looks like the switch. Matching by parsed
  // name catches both the "--a=1" and "-a=2" spellings.
  const auto first_removed =
      std::remove_if(argv_.begin() + 1, argv_.begin() + static_cast<std::ptrdiff_t>(switch_end),
                     [name](const std::string& entry) {
                       const std::optional<ParsedSwitch> parsed = ParseSwitch(entry);
                       return parsed && parsed->name == name;
                     });
  // Counted before erase(), which invalidates these iterators. Two entries removed ahead of a
  // separator at index 5 bring it to 3.
  const auto removed_count =
      static_cast<size_t>(argv_.begin() + static_cast<std::ptrdiff_t>(switch_end) - first_removed);
  argv_.erase(first_removed, argv_.begin() + static_cast<std::ptrdiff_t>(switch_end));
  if (terminator_index_)
    *terminator_index_ -= removed_count;
}

void CommandLine::AppendArg(std::string_view arg) {
  // The bare "--" needs its own test because ParseSwitch() does not report it as a switch;
  // appended alone, it would become the separator on the next parse and vanish from GetArgs().
  // Once a separator exists, later arguments simply follow it.
  if (!terminator_index_ && (arg == kSwitchTerminator || ParseSwitch(arg))) {
    terminator_index_ = argv_.size();
    argv_.emplace_back(kSwitchTerminator);
  }
  argv_.emplace_back(arg);
}

CommandLine::StringVector CommandLine::GetArgs() const {
  StringVector args;
  for (size_t i = 1; i < argv_.size(); ++i) {
    // Only the recorded index is skipped, so a second "--" is returned as an argument.
    if (terminator_index_ && i == *terminator_index_)
      continue;
    const bool is_switch_position = !terminator_index_ || i < *terminator_index_;
    if (is_switch_position && ParseSwitch(argv_[i]))
      continue;
    args.push_back(argv_[i]);
  }
  return args;
}

std::string CommandLine::GetCommandLineString() const {
  std::string result;
  for (size_t i = 0; i < argv_.size(); ++i) {
    if (i > 0)
      result.push_back(' ');
    if (NeedsQuoting(argv_[i]))
      AppendQuoted(argv_[i], &result);
    else
      result.append(argv_[i]);
  }
  return result;
}

}  // namespace base
