// The Node.js options that the runtime passes on, refuses or removes: on the command line of the
// plain script runtime, in the argument list of every other Node environment, and in Node's
// options environment variable.
//
// An option's name is the text before its first "=", or the whole argument; names are compared
// byte for byte, except that the refusing tables are looked up with Node's own spelling rule
// applied first ("_" and "-" are the same after the leading dashes), since Node honours
// "--force_fips" as "--force-fips". The OpenSSL options are refused everywhere: the runtime's TLS
// set-up belongs to the runtime, and an option that points it at another configuration, key store
// or FIPS mode would change what every connection of the application trusts.
//
// The options variable is read as Node reads it: words are separated by spaces, a double quote
// opens and closes a quoted part (the quotes themselves are dropped) and, inside one, a backslash
// takes the next character as it is. The rules look at the words Node will see, never at the raw
// text, so quoting cannot hide an option from them.
//
// Threading: pure functions over their arguments; any thread.
#ifndef SRC_STARTUP_NODE_OPTIONS_H_
#define SRC_STARTUP_NODE_OPTIONS_H_

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "src/common/exit_codes.h"

namespace brindlex {

// Node's options environment variable.
inline constexpr std::string_view kNodeOptionsVariable = "NODE_OPTIONS";

// The plain script runtime refuses these anywhere on its command line, the script's own
// arguments included, and ends with kExitCodeForbiddenNodeOption. Sorted.
inline constexpr std::array<std::string_view, 5> kForbiddenNodeOptions = {
    "--enable-fips", "--force-fips", "--openssl-config", "--use-bundled-ca", "--use-openssl-ca",
};
inline constexpr std::string_view kForbiddenOptionLeadIn = "Refusing Node option ";
inline constexpr std::string_view kForbiddenOptionClosing = " because Brindlex forbids it.";

// Node's debugging options: passed from the command line to the environments of the other roles
// only while fuse 3 is on. Sorted.
inline constexpr std::array<std::string_view, 8> kDebuggingNodeOptions = {
    "--debug",       "--debug-brk",        "--debug-port",   "--inspect",
    "--inspect-brk", "--inspect-brk-node", "--inspect-port", "--inspect-publish-uid",
};
// Passed from the command line to the environments of the other roles in any case. Sorted.
inline constexpr std::array<std::string_view, 5> kPassedNodeOptions = {
    "--enable-source-maps", "--no-deprecation", "--throw-deprecation",
    "--trace-deprecation",  "--trace-warnings",
};
// The one plain argument passed on as well: the end of the options.
inline constexpr std::string_view kEndOfOptions = "--";

// Removed from the options variable in every role but the plain script runtime. Sorted.
inline constexpr std::array<std::string_view, 6> kDeniedVariableOptions = {
    "--enable-fips", "--force-fips",     "--openssl-config",
    "--secure-heap", "--use-bundled-ca", "--use-openssl-ca",
};
// A packaged application keeps only these in the options variable. Sorted.
inline constexpr std::array<std::string_view, 3> kPackagedApplicationVariableOptions = {
    "--max-http-header-size",
    "--no-deprecation",
    "--trace-warnings",
};

// Log texts of the options variable's treatment.
inline constexpr std::string_view kNodeOptionsIgnoredMessage =
    "NODE_OPTIONS ignored: node-options fuse off";
inline constexpr std::string_view kDeniedOptionLeadIn = "Dropping option ";
inline constexpr std::string_view kDeniedOptionClosing = " from NODE_OPTIONS (refused).";
inline constexpr std::string_view kPackagedOptionMessage =
    "A packaged application keeps only a few NODE_OPTIONS:";
inline constexpr std::string_view kPackagedOptionHint = "see docs/command-line.md for the set";
inline constexpr std::string_view kNotAnOptionLeadIn = "Dropping word ";
inline constexpr std::string_view kNotAnOptionClosing = " from NODE_OPTIONS (not an option).";
inline constexpr std::string_view kUnreadableNodeOptionsMessage =
    "NODE_OPTIONS dropped: its quoting does not parse";

// The text before the first "=", or the whole argument.
std::string_view NodeOptionName(std::string_view argument);

// `name` as Node looks it up: every "_" after the first two characters becomes "-".
std::string NodeCanonicalOptionName(std::string_view name);

// The words Node makes of the options variable's `value`, in order. False when the quoting does
// not parse (an unterminated quoted part, or a backslash that ends it); `words` then holds the
// words before the fault, as Node's own reading does.
bool SplitNodeOptionsVariable(std::string_view value, std::vector<std::string>* words);

// `words` written back as one value that SplitNodeOptionsVariable reads as the same words.
std::string JoinNodeOptionsWords(const std::vector<std::string>& words);

// True when `name` is in the sorted `table`.
template <size_t N>
bool IsOptionIn(const std::array<std::string_view, N>& table, std::string_view name) {
  return std::binary_search(table.begin(), table.end(), name);
}

// The name of the first argument that kForbiddenNodeOptions refuses, or nothing. The result views
// `arguments`.
std::optional<std::string_view> FindForbiddenNodeOption(const std::vector<std::string>& arguments);

// The name of the first word of the options variable's `value` that kForbiddenNodeOptions
// refuses, or nothing. A value whose quoting does not parse is looked at up to the fault (Node
// refuses it whole anyway).
std::optional<std::string> FindForbiddenNodeOptionInVariable(std::string_view value);

// The options variable's value with every word removed that the rules refuse: a word that is not
// an option where an option is expected; for a packaged application every option outside
// kPackagedApplicationVariableOptions; otherwise those of kDeniedVariableOptions. A value given as
// the next word ("--openssl-config /etc/x.cnf") goes with its option. Each removal is logged as an
// error. A value whose quoting does not parse is dropped whole. The kept words are joined back
// with JoinNodeOptionsWords.
std::string SanitizeNodeOptionsValue(std::string_view value, bool packaged_application);

}  // namespace brindlex

#endif  // SRC_STARTUP_NODE_OPTIONS_H_
