/*
 * Checks the option rules with tables of inputs, one row per rule or edge case, and traces each
 * row so that a failure names it. The splitting and forbidden-name tests compare plain results.
 * The sanitiser tests run in a fixture that diverts log messages into a list, because the number
 * and wording of the removals can be seen only there. That list is shared by the rows of a test,
 * so the loops empty it before each call.
 */
#include "src/startup/node_options.h"

#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "gtest/gtest.h"

namespace brindlex {
namespace {

// Arguments are checked from index 0, the program path included, and the refused name comes back
// as typed: --force_fips is matched as --force-fips but reported with its underscore.
TEST(NodeOptionsTest, ForbiddenOptionsAreFoundByTheirName) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<std::string_view> refused;
  } cases[] = {
      {"none", {"brindlex", "app.js", "--inspect"}, std::nullopt},
      {"bare option", {"brindlex", "--force-fips", "app.js"}, "--force-fips"},
      {"option with a value",
       {"brindlex", "--openssl-config=/etc/x.cnf", "app.js"},
       "--openssl-config"},
      {"a name that only starts like one",
       {"brindlex", "--use-openssl-ca-x", "app.js"},
       std::nullopt},
      {"an empty value", {"brindlex", "--use-bundled-ca=", "app.js"}, "--use-bundled-ca"},
      {"among the script's own arguments",
       {"brindlex", "app.js", "--enable-fips"},
       "--enable-fips"},
      {"the program path", {"--force-fips", "app.js"}, "--force-fips"},
      {"case matters", {"brindlex", "--FORCE-FIPS"}, std::nullopt},
      {"the first of two", {"brindlex", "--use-openssl-ca", "--force-fips"}, "--use-openssl-ca"},
      {"Node's underscore spelling", {"brindlex", "--force_fips"}, "--force_fips"},
      {"an underscore spelling with a value",
       {"brindlex", "--openssl_config=/etc/x.cnf"},
       "--openssl_config"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FindForbiddenNodeOption(c.arguments), c.refused);
  }
}

TEST(NodeOptionsTest, TheVariableSplitsAsNodeSplitsIt) {
  struct Case {
    const char* value;
    std::vector<std::string> words;
    bool parses;
  } cases[] = {
      {"--a --b=c", {"--a", "--b=c"}, true},
      {"  --a   --b  ", {"--a", "--b"}, true},
      {"\"--require=./x.js\"", {"--require=./x.js"}, true},
      {"--title=\"a b\" --c", {"--title=a b", "--c"}, true},
      {"--a\"\"--b", {"--a--b"}, true},
      {"\"\" --a \"\"", {"--a"}, true},
      {"\"a \\\" b\"", {"a \" b"}, true},
      {"--title=a\\ b", {"--title=a\\", "b"}, true},
      {"--a\t--b", {"--a\t--b"}, true},
      {"--a \"--b", {"--a", "--b"}, false},
      {"--a \"--b\\", {"--a", "--b"}, false},
      {"", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<std::string> words;
    EXPECT_EQ(SplitNodeOptionsVariable(c.value, &words), c.parses);
    // Compared for failing rows too, since FindForbiddenNodeOptionInVariable relies on the words
    // before the fault.
    EXPECT_EQ(words, c.words);
    if (!c.parses)
      continue;
    std::vector<std::string> again;
    // The round trip compares words, not text: the extra spaces around --a and --b are gone after
    // joining, yet the words are equal.
    EXPECT_TRUE(SplitNodeOptionsVariable(JoinNodeOptionsWords(words), &again));
    EXPECT_EQ(again, words) << JoinNodeOptionsWords(words);
  }
}

// In --title=--force-fips the name ends at the first =, so the value is not taken for an option.
// The unterminated quote in the last row does not stop the search, because --enable-fips is
// already among the words.
TEST(NodeOptionsTest, ForbiddenOptionsAreFoundInTheVariable) {
  struct Case {
    const char* value;
    std::optional<std::string> refused;
  } cases[] = {
      {"--trace-warnings --no-deprecation", std::nullopt},
      {"--force-fips", "--force-fips"},
      {"\"--force-fips\"", "--force-fips"},
      {"--trace-warnings \"--openssl-config=/x.cnf\"", "--openssl-config"},
      {"--use_openssl_ca", "--use_openssl_ca"},
      {"--title=--force-fips", std::nullopt},
      {"--a \"--enable-fips", "--enable-fips"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FindForbiddenNodeOptionInVariable(c.value), c.refused);
  }
}

// Keeps the error lines of the sanitiser for the expectations.
class SanitizeNodeOptionsTest : public testing::Test {
 protected:
  void SetUp() override {
    // The lambda captures nothing and reaches the list through the static logged(). It records
    // each message it receives whatever the severity, so an unexpected log line also shows up in
    // the counts.
    base::logging::SetLogMessageHandler([](base::logging::LogSeverity severity, const char* file,
                                           int line, size_t message_start,
                                           const std::string& text) {
      std::string message = text.substr(message_start);
      while (!message.empty() && message.back() == '\n')
        message.pop_back();
      logged().push_back(message);
      return true;
    });
  }
  void TearDown() override {
    // The handler is taken off so that later tests do not log into this list, which outlives the
    // fixture and must be emptied by hand.
    base::logging::SetLogMessageHandler(nullptr);
    logged().clear();
  }
  static std::vector<std::string>& logged() {
    static std::vector<std::string> lines;
    return lines;
  }
};

TEST_F(SanitizeNodeOptionsTest, DevelopmentRunsLoseOnlyTheDeniedOptions) {
  struct Case {
    const char* value;
    const char* kept;
    // One per refused option, not per removed word: --openssl-config /etc/x.cnf loses two words
    // but logs once.
    size_t errors;
  } cases[] = {
      {"--max-old-space-size=4096 --trace-warnings", "--max-old-space-size=4096 --trace-warnings",
       0},
      {"--openssl-config=/etc/x.cnf --trace-warnings", "--trace-warnings", 1},
      {"--secure-heap=64 --force-fips --no-deprecation", "--no-deprecation", 2},
      {"--openssl-config /etc/x.cnf --trace-warnings", "--trace-warnings", 1},
      {"  --trace-warnings   --no-deprecation  ", "--trace-warnings --no-deprecation", 0},
      {"--require ./hook.js", "--require ./hook.js", 0},
      {"", "", 0},
      {"--use-openssl-ca", "", 1},
      // Quoting is undone before the rules look, so it hides nothing from them.
      {"\"--enable-fips\"", "", 1},
      {"--no-deprecation \"--openssl-config=/x.cnf\"", "--no-deprecation", 1},
      {"--use_openssl_ca --trace-warnings", "--trace-warnings", 1},
      {"--title=\"a b\"", "\"--title=a b\"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    logged().clear();
    EXPECT_EQ(SanitizeNodeOptionsValue(c.value, /*packaged_application=*/false), c.kept);
    EXPECT_EQ(logged().size(), c.errors);
    for (const std::string& line : logged()) {
      EXPECT_EQ(line.find(kDeniedOptionLeadIn), 0u) << line;
      EXPECT_NE(line.find(kDeniedOptionClosing), std::string::npos) << line;
    }
  }
}

// The = in --title=a already gives the value, so x is left standing alone; --require has none and
// takes ./hook.js, which leaves ./other.js over.
TEST_F(SanitizeNodeOptionsTest, WordsThatAreNotOptionsWhereOneIsExpectedAreDropped) {
  struct Case {
    const char* value;
    const char* kept;
  } cases[] = {
      {"./x.js --trace-warnings", "--trace-warnings"},
      {"--title=a x", "--title=a"},
      {"--require ./hook.js ./other.js", "--require ./hook.js"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    logged().clear();
    EXPECT_EQ(SanitizeNodeOptionsValue(c.value, /*packaged_application=*/false), c.kept);
    // Stops the test on a wrong count, since the next line reads element 0.
    ASSERT_EQ(logged().size(), 1u);
    EXPECT_EQ(logged()[0].find(kNotAnOptionLeadIn), 0u) << logged()[0];
  }
}

// Even a readable word ahead of the fault is given up, and the whole-value message is the sole
// line: no word is judged on its own.
TEST_F(SanitizeNodeOptionsTest, AValueWhoseQuotingDoesNotParseIsDroppedWhole) {
  for (const char* value : {"--trace-warnings \"--no-deprecation", "\"--a \\"}) {
    SCOPED_TRACE(value);
    logged().clear();
    EXPECT_EQ(SanitizeNodeOptionsValue(value, /*packaged_application=*/false), "");
    EXPECT_EQ(logged(), std::vector<std::string>{std::string(kUnreadableNodeOptionsMessage)});
  }
}

TEST_F(SanitizeNodeOptionsTest, PackagedApplicationsKeepOnlyTheAllowedSet) {
  // Here --inspect takes no value because the next word starts with a dash, so the four options
  // give two kept and two refused.
  EXPECT_EQ(SanitizeNodeOptionsValue(
                "--max-http-header-size=16384 --require ./hook.js --inspect --trace-warnings",
                /*packaged_application=*/true),
            "--max-http-header-size=16384 --trace-warnings");
  EXPECT_EQ(logged().size(), 2u) << "--require with its value, and --inspect";
  for (const std::string& line : logged())
    EXPECT_EQ(line, std::string(kPackagedOptionMessage) + " " + std::string(kPackagedOptionHint));
  logged().clear();
  EXPECT_EQ(SanitizeNodeOptionsValue("--max-http-header-size 16384", true),
            "--max-http-header-size 16384")
      << "an allowed option keeps the value given as the next piece";
  EXPECT_TRUE(logged().empty());

  // A quoted option is an option: it is not the value of the allowed one before it.
  for (const char* value :
       {"--no-deprecation \"--require=./x.js\"", "--trace-warnings \"--inspect=127.0.0.1:9333\""}) {
    SCOPED_TRACE(value);
    logged().clear();
    const std::string kept = SanitizeNodeOptionsValue(value, /*packaged_application=*/true);
    // The two rows keep different options, so either is accepted.
    EXPECT_TRUE(kept == "--no-deprecation" || kept == "--trace-warnings") << kept;
    EXPECT_EQ(logged().size(), 1u);
  }
}

}  // namespace
}  // namespace brindlex
