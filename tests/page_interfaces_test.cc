// Black-box tests of the web interfaces a page gets beyond the DOM: the built `brindlex` runs the
// application under apps/page_interfaces, which loads one of its pages and prints what the page's
// script prints, most often one line per case ("name: ok", or "name: got …" with what the case
// got instead).
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/string_split.h"
#include "gtest/gtest.h"
#include "tests/app_test.h"

namespace brindlex {
namespace {

using blackbox::Describe;
using blackbox::ProcessResult;

constexpr char kExecutable[] = BRINDLEX_EXECUTABLE;
constexpr char kAppDir[] = BRINDLEX_PAGE_INTERFACES_APP_DIR;
// The switch of src/api/testing/display_changes.h: pages may ask the main script for a display
// change.
constexpr char kDisplayChanges[] = "--display-changes-for-testing";

class PageInterfacesTest : public blackbox::AppTest {
 protected:
  ProcessResult RunPage(std::string_view page) {
    return RunInHome(kExecutable, {"brindlex", kDisplayChanges, kAppDir, std::string(page)});
  }

  // Every case of the page passed, and the page ran to its end.
  void ExpectAllCasesPass(std::string_view page) {
    const ProcessResult result = RunPage(page);
    ASSERT_EQ(result.exit_code, 0) << Describe(result);
    std::string failures;
    for (const std::string& line :
         base::SplitString(result.out, "\n", base::KEEP_WHITESPACE, base::SPLIT_WANT_NONEMPTY)) {
      if (line.find(": got ") != std::string::npos)
        failures += line + "\n";
    }
    EXPECT_EQ(failures, "") << Describe(result);
    EXPECT_TRUE(result.out.ends_with("done\n")) << Describe(result);
  }
};

// Digests, HMAC, the AES modes (the counter wrapping in its own bits), AES-KW, PBKDF2 and HKDF
// against the standards' vectors; ECDSA, ECDH and RSA against keys and signatures made by another
// implementation, through spki, pkcs8, jwk and raw; generated keys' types, usages and lengths.
TEST_F(PageInterfacesTest, CryptoKnownAnswersComeOut) {
  ExpectAllCasesPass("crypto_known_answers.html");
}

// Each bad call gives the standard's exception (DOMException names with their legacy codes,
// TypeErrors for bad arguments), as a rejected promise.
TEST_F(PageInterfacesTest, CryptoBadCallsGiveTheStandardsExceptions) {
  ExpectAllCasesPass("crypto_errors.html");
}

// A file: page is a secure context and has the whole of crypto; a data: frame in it is not and
// keeps only getRandomValues.
TEST_F(PageInterfacesTest, OnlySecureContextsGetSubtleCrypto) {
  const ProcessResult result = RunPage("crypto_insecure.html");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "file page: secure true, getRandomValues function, randomUUID function, subtle "
            "object, SubtleCrypto function, CryptoKey function\n"
            "data frame: secure false, getRandomValues function, randomUUID undefined, subtle "
            "undefined, SubtleCrypto undefined, CryptoKey undefined, bytes 4\n"
            "done\n")
      << Describe(result);
}

// matchMedia answers from the page's values (no view: 0 by 0; the default display; light; no
// motion preference), refuses what does not parse, and a list whose answer a display change
// turns hears "change" through its listener and its onchange; a change that leaves its answer
// alone fires nothing.
TEST_F(PageInterfacesTest, MediaQueriesAnswerAndHearDisplayChanges) {
  const ProcessResult result = RunPage("media_queries.html");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "\"all\" true\n"
            "\"screen\" true\n"
            "\"print\" false\n"
            "\"not print\" true\n"
            "\"only screen and (min-width: 0px)\" true\n"
            "\"tv, screen\" true\n"
            "\"(width: 0px)\" true\n"
            "\"(min-width: 1px)\" false\n"
            "\"(width >= 0)\" true\n"
            "\"(max-height: 10em)\" true\n"
            "\"(resolution: 1dppx)\" true\n"
            "\"(min-resolution: 96dpi)\" true\n"
            "\"(-webkit-min-device-pixel-ratio: 2)\" false\n"
            "\"(prefers-color-scheme: light)\" true\n"
            "\"(prefers-color-scheme: dark)\" false\n"
            "\"(prefers-color-scheme: blue)\" false\n"
            "\"(prefers-reduced-motion)\" false\n"
            "\"(prefers-reduced-motion: no-preference)\" true\n"
            "\"(hover: hover)\" true\n"
            "\"(pointer: fine)\" true\n"
            "\"(unknown-feature)\" false\n"
            "\"not (unknown-feature)\" false\n"
            "\"screen and\" false\n"
            "\"(min-width: 10)\" false\n"
            "\"\" true\n"
            "[object MediaQueryList] true\n"
            "display 1280 720 1\n"
            "display 1280 720 2\n"
            "listener: (min-resolution: 2dppx) true true\n"
            "onchange: true\n"
            "display 1920 1080 1\n"
            "listener: (min-resolution: 2dppx) false true\n"
            "onchange: false\n"
            "done\n")
      << Describe(result);
}

// Parsed, created and constructed images load PNG and JPEG pictures through the frame's loader:
// their sizes, complete, decode(), load and error events (bytes that are no picture, a missing
// file, an empty src), a new src replacing the load under way.
TEST_F(PageInterfacesTest, ImagesLoadAndDecode) {
  ExpectAllCasesPass("images.html");
}

}  // namespace
}  // namespace brindlex
