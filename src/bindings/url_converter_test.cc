/*
 * Runs a table of script expressions through the URL conversion and back, with a minimal URL class
 * in place of the platform's. A row states what the destination holds afterwards, which shows both
 * that unparsable text still converts and that a non-string leaves the previous URL alone. Rows
 * that convert are also turned back into a script string and compared.
 */
#include "src/bindings/url_converter.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

// Enough of a parsed URL for the converter: valid when a scheme of letters is followed by "://".
class FakeUrl {
 public:
  FakeUrl() = default;
  explicit FakeUrl(std::string_view text) : href_(text) {
    const size_t colon = text.find("://");
    // An empty scheme does not count: in "://x" the separator is found at 0.
    valid_ = colon != std::string_view::npos && colon > 0;
    for (size_t index = 0; valid_ && index < colon; ++index)
      valid_ = std::isalpha(static_cast<unsigned char>(text[index]));
  }
  bool is_valid() const { return valid_; }
  const std::string& href() const { return href_; }

 private:
  std::string href_;
  bool valid_ = false;
};
static_assert(ParsedUrl<FakeUrl>);
// std::string builds from a string_view and moves, so the missing is_valid() and href() are what
// rule it out.
static_assert(!ParsedUrl<std::string>);

class UrlConverterTest : public v8_helpers::testing::V8Test {};

TEST_F(UrlConverterTest, UrlFromValueTable) {
  struct Case {
    const char* source;
    bool converts;
    bool valid;
    std::string href;
  };
  // The destination starts as a valid URL, which a failed conversion keeps.
  const Case cases[] = {
      {"'https://example.test/a?b#c'", true, true, "https://example.test/a?b#c"},
      {"'not a url'", true, false, "not a url"},
      {"''", true, false, ""},
      {"42", false, true, "app://previous"},
      {"null", false, true, "app://previous"},
      {"({toString() { return 'https://x.test'; }})", false, true, "app://previous"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.source);
    v8::HandleScope scope(isolate());
    FakeUrl url("app://previous");
    EXPECT_EQ(UrlFromValue(isolate(), RunScript(test_case.source), &url), test_case.converts);
    EXPECT_EQ(url.is_valid(), test_case.valid);
    EXPECT_EQ(url.href(), test_case.href);
    if (test_case.converts) {
      std::string back;
      EXPECT_TRUE(v8_helpers::ConvertFromV8(isolate(), UrlToValue(isolate(), url), &back));
      EXPECT_EQ(back, test_case.href);
    }
  }
}

}  // namespace
}  // namespace brindlex
