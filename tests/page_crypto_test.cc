// Black-box tests of a page's crypto: the built `brindlex` runs the application under
// apps/page_crypto, which loads one of its pages and prints what the page's script prints, one
// line per case ("name: ok", or "name: got …" with what the case got instead).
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
constexpr char kAppDir[] = BRINDLEX_PAGE_CRYPTO_APP_DIR;

class PageCryptoTest : public blackbox::AppTest {
 protected:
  ProcessResult RunPage(std::string_view page) {
    return RunInHome(kExecutable, {"brindlex", kAppDir, std::string(page)});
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
TEST_F(PageCryptoTest, KnownAnswersComeOut) {
  ExpectAllCasesPass("known_answers.html");
}

// Each bad call gives the standard's exception (DOMException names with their legacy codes,
// TypeErrors for bad arguments), as a rejected promise.
TEST_F(PageCryptoTest, BadCallsGiveTheStandardsExceptions) {
  ExpectAllCasesPass("errors.html");
}

// A file: page is a secure context and has the whole of crypto; a data: frame in it is not and
// keeps only getRandomValues.
TEST_F(PageCryptoTest, OnlySecureContextsGetSubtleCrypto) {
  const ProcessResult result = RunPage("insecure.html");
  ASSERT_EQ(result.exit_code, 0) << Describe(result);
  EXPECT_EQ(result.out,
            "file page: secure true, getRandomValues function, randomUUID function, subtle "
            "object, SubtleCrypto function, CryptoKey function\n"
            "data frame: secure false, getRandomValues function, randomUUID undefined, subtle "
            "undefined, SubtleCrypto undefined, CryptoKey undefined, bytes 4\n"
            "done\n")
      << Describe(result);
}

}  // namespace
}  // namespace brindlex
