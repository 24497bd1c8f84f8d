/*
 * Checks wildcard matching with a table of texts and patterns that covers matches, near misses and
 * empty input.
 */
#include "engine/base/pattern.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(PatternTest, WildcardsMatchRunsAndSingleBytes) {
  struct MatchCase {
    const char* text;
    const char* pattern;
    bool matches;
  };
  const MatchCase cases[] = {
      {"icon@2x", "*@*x", true},
      {"@x", "*@*x", true},
      {"icon@2x.old", "*@*x", false},
      {"icon", "*@*x", false},
      {"a@b@cx", "*@*x", true},
      {"", "*", true},
      {"", "", true},
      {"a", "", false},
      {"abc", "a?c", true},
      {"ac", "a?c", false},
      {"aXbXc", "a*b*c", true},
      {"ICON@2X", "*@*x", false},
  };
  for (const MatchCase& test_case : cases) {
    EXPECT_EQ(MatchPattern(test_case.text, test_case.pattern), test_case.matches)
        << test_case.text << " ~ " << test_case.pattern;
  }
}

}  // namespace
}  // namespace base
