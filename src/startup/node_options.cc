#include "src/startup/node_options.h"

#include "engine/base/logging.h"
#include "engine/base/string_split.h"
#include "engine/base/string_util.h"

namespace brindlex {

namespace {

static_assert(kForbiddenOptionLeadIn.size() == 21 && kForbiddenOptionClosing.size() == 29);
static_assert(kNodeOptionsVariable.size() == 12);
static_assert(kNodeOptionsIgnoredMessage.size() == 43);
static_assert(kDeniedOptionLeadIn.size() == 16 && kDeniedOptionClosing.size() == 29);
static_assert(kPackagedOptionMessage.size() == 53 && kPackagedOptionHint.size() == 36);
static_assert(std::is_sorted(kForbiddenNodeOptions.begin(), kForbiddenNodeOptions.end()));
static_assert(std::is_sorted(kDebuggingNodeOptions.begin(), kDebuggingNodeOptions.end()));
static_assert(std::is_sorted(kPassedNodeOptions.begin(), kPassedNodeOptions.end()));
static_assert(std::is_sorted(kDeniedVariableOptions.begin(), kDeniedVariableOptions.end()));
static_assert(std::is_sorted(kPackagedApplicationVariableOptions.begin(),
                             kPackagedApplicationVariableOptions.end()));

constexpr char kPieceSeparator = ' ';

// Pieces [begin, end) of one option: an option written without "=" takes its value from the
// next piece when that does not start with a dash ("--openssl-config /etc/x.cnf").
size_t OptionPiecesEnd(const std::vector<std::string>& pieces, size_t begin) {
  const std::string_view piece = pieces[begin];
  if (piece.starts_with('-') && piece.find('=') == std::string_view::npos &&
      begin + 1 < pieces.size() && !pieces[begin + 1].starts_with('-')) {
    return begin + 2;
  }
  return begin + 1;
}

}  // namespace

std::string_view NodeOptionName(std::string_view argument) {
  return argument.substr(0, argument.find('='));
}

std::optional<std::string_view> FindForbiddenNodeOption(const std::vector<std::string>& arguments) {
  for (const std::string& argument : arguments) {
    const std::string_view name = NodeOptionName(argument);
    if (IsOptionIn(kForbiddenNodeOptions, name))
      return name;
  }
  return std::nullopt;
}

std::string SanitizeNodeOptionsValue(std::string_view value, bool packaged_application) {
  const std::vector<std::string> pieces =
      base::SplitString(value, std::string_view(&kPieceSeparator, 1), base::TRIM_WHITESPACE,
                        base::SPLIT_WANT_NONEMPTY);
  std::vector<std::string_view> kept;
  for (size_t begin = 0; begin < pieces.size();) {
    const size_t end = OptionPiecesEnd(pieces, begin);
    const std::string_view name = NodeOptionName(pieces[begin]);
    bool refused = false;
    if (packaged_application && !IsOptionIn(kPackagedApplicationVariableOptions, name)) {
      LOG(ERROR) << kPackagedOptionMessage << " " << kPackagedOptionHint;
      refused = true;
    } else if (IsOptionIn(kDeniedVariableOptions, name)) {
      LOG(ERROR) << kDeniedOptionLeadIn << name << kDeniedOptionClosing;
      refused = true;
    }
    for (size_t i = begin; i < end && !refused; ++i)
      kept.push_back(pieces[i]);
    begin = end;
  }
  std::string sanitized;
  for (const std::string_view piece : kept) {
    if (!sanitized.empty())
      sanitized.push_back(kPieceSeparator);
    sanitized.append(piece);
  }
  return sanitized;
}

}  // namespace brindlex
