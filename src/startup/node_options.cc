/*
 * Reads options as words, judges each by its name and, for the environment variable, writes the
 * surviving words back as text. Command-line arguments arrive already split, while the variable's
 * text first goes through SplitNodeOptionsVariable, so FindForbiddenNodeOption serves both.
 * Sanitising pairs an option with its value before judging it, so that the two are kept or dropped
 * together. No state is kept between calls.
 */
#include "src/startup/node_options.h"

#include "engine/base/logging.h"

namespace brindlex {

namespace {

static_assert(kForbiddenOptionLeadIn.size() == 21 && kForbiddenOptionClosing.size() == 29);
static_assert(kNodeOptionsVariable.size() == 12);
static_assert(kNodeOptionsIgnoredMessage.size() == 43);
static_assert(kDeniedOptionLeadIn.size() == 16 && kDeniedOptionClosing.size() == 29);
static_assert(kPackagedOptionMessage.size() == 53 && kPackagedOptionHint.size() == 36);
// IsOptionIn searches by halving, so an entry out of byte order could be missed without any error;
// these checks turn that into a build failure.
static_assert(std::is_sorted(kForbiddenNodeOptions.begin(), kForbiddenNodeOptions.end()));
static_assert(std::is_sorted(kDebuggingNodeOptions.begin(), kDebuggingNodeOptions.end()));
static_assert(std::is_sorted(kPassedNodeOptions.begin(), kPassedNodeOptions.end()));
static_assert(std::is_sorted(kDeniedVariableOptions.begin(), kDeniedVariableOptions.end()));
static_assert(std::is_sorted(kPackagedApplicationVariableOptions.begin(),
                             kPackagedApplicationVariableOptions.end()));

constexpr char kWordSeparator = ' ';
constexpr char kQuote = '"';
constexpr char kEscape = '\\';

bool IsOptionWord(std::string_view word) {
  return word.starts_with('-');
}

// An option written without "=" takes its value from the next word when that is not an option
// itself (Node refuses a value that starts with a dash).
bool TakesNextWordAsValue(const std::vector<std::string>& words, size_t at) {
  return words[at].find('=') == std::string::npos && at + 1 < words.size() &&
         !IsOptionWord(words[at + 1]);
}

// Logs why the word at the start of an option is refused, or answers false when it is kept.
bool RefuseOption(std::string_view word, bool packaged_application) {
  if (!IsOptionWord(word)) {
    LOG(ERROR) << kNotAnOptionLeadIn << word << kNotAnOptionClosing;
    return true;
  }
  const std::string_view name = NodeOptionName(word);
  // The name is looked up here as written, so "--trace_warnings" is not in the allowed set and is
  // dropped.
  if (packaged_application && !IsOptionIn(kPackagedApplicationVariableOptions, name)) {
    LOG(ERROR) << kPackagedOptionMessage << " " << kPackagedOptionHint;
    return true;
  }
  if (IsOptionIn(kDeniedVariableOptions, NodeCanonicalOptionName(name))) {
    LOG(ERROR) << kDeniedOptionLeadIn << name << kDeniedOptionClosing;
    return true;
  }
  return false;
}

}  // namespace

std::string_view NodeOptionName(std::string_view argument) {
  return argument.substr(0, argument.find('='));
}

std::string NodeCanonicalOptionName(std::string_view name) {
  std::string canonical(name);
  for (size_t i = 2; i < canonical.size(); ++i) {
    if (canonical[i] == '_')
      canonical[i] = '-';
  }
  return canonical;
}

bool SplitNodeOptionsVariable(std::string_view value, std::vector<std::string>* words) {
  words->clear();
  bool in_quotes = false;
  // A word is created at its first character, not at a space or quote, so runs of spaces and a
  // bare "" yield no empty words.
  bool starts_word = true;
  for (size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    // Outside quotes a backslash is an ordinary character. Inside, the character after it replaces
    // `c` and skips the branches below, so \" reaches the word as a quote instead of closing the
    // part.
    if (c == kEscape && in_quotes) {
      if (++i == value.size())
        return false;
      c = value[i];
    } else if (c == kWordSeparator && !in_quotes) {
      starts_word = true;
      continue;
    } else if (c == kQuote) {
      in_quotes = !in_quotes;
      continue;
    }
    if (starts_word)
      words->emplace_back();
    starts_word = false;
    words->back().push_back(c);
  }
  return !in_quotes;
}

std::string JoinNodeOptionsWords(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) {
    // An empty word has no written form that the splitter would read back.
    if (word.empty())
      continue;
    if (!joined.empty())
      joined.push_back(kWordSeparator);
    // A backslash alone needs no quotes, because the splitter takes it literally outside them. The
    // word a " b is written as "a \" b".
    if (word.find_first_of({kWordSeparator, kQuote}) == std::string::npos) {
      joined.append(word);
      continue;
    }
    joined.push_back(kQuote);
    for (const char c : word) {
      if (c == kQuote || c == kEscape)
        joined.push_back(kEscape);
      joined.push_back(c);
    }
    joined.push_back(kQuote);
  }
  return joined;
}

std::optional<std::string_view> FindForbiddenNodeOption(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    const std::string_view name = NodeOptionName(argument);
    if (IsOptionIn(kForbiddenNodeOptions, NodeCanonicalOptionName(name)))
      return name;
  }
  return std::nullopt;
}

std::optional<std::string> FindForbiddenNodeOptionInVariable(std::string_view value) {
  std::vector<std::string> words;
  SplitNodeOptionsVariable(value, &words);
  // The name views `words`, which ends with this function, so it is copied out.
  if (const std::optional<std::string_view> name = FindForbiddenNodeOption(words))
    return std::string(*name);
  return std::nullopt;
}

std::string SanitizeNodeOptionsValue(std::string_view value, bool packaged_application) {
  std::vector<std::string> words;
  if (!SplitNodeOptionsVariable(value, &words)) {
    LOG(ERROR) << kUnreadableNodeOptionsMessage;
    return std::string();
  }
  std::vector<std::string> kept;
  for (size_t at = 0; at < words.size();) {
    // For --require ./hook.js ./other.js the first step covers words 0 and 1; word 2 then stands
    // where an option is expected and is refused. A word that is no option advances by one, so it
    // cannot carry off the word after it.
    const size_t end = IsOptionWord(words[at]) && TakesNextWordAsValue(words, at) ? at + 2 : at + 1;
    if (!RefuseOption(words[at], packaged_application))
      kept.insert(kept.end(), words.begin() + at, words.begin() + end);
    at = end;
  }
  return JoinNodeOptionsWords(kept);
}

}  // namespace brindlex
