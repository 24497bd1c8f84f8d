/*
 * Runs CertVerifier on certificates that test authorities issue during the run, with the time
 * passed in as kNow rather than read from a clock. The three authorities are shared by the suite,
 * while each test gets a fresh verifier_ that trusts root_ alone; stranger_ is never made an
 * anchor. Leaf() issues a certificate, and the fixture's Verify() checks it and leaves the details
 * in result_. The last test sets the fixture's verifier aside for one without anchors.
 */
#include "engine/net/cert_verifier.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/net/net_errors.h"
#include "engine/net/testing/test_certificates.h"

namespace net {
namespace {

using testing::TestCertificateAuthority;
using testing::TestCertificateOptions;

// 2027-01-15 08:00 UTC.
constexpr int64_t kNow = 1800000000;
// In seconds, like kNow: 86400, so kNow - kDay is 1799913600.
constexpr int64_t kDay = 24 * 60 * 60;

class CertVerifierTest : public ::testing::Test {
 protected:
  // Runs once before the first test. The tests share these objects and only read them; release()
  // takes the intermediate out of its smart pointer, so all three are freed by hand in
  // TearDownTestSuite().
  static void SetUpTestSuite() {
    root_ = new TestCertificateAuthority({.common_name = "Brindlex Test Root"});
    intermediate_ = root_->IssueAuthority({.common_name = "Brindlex Test Issuing CA"}).release();
    stranger_ = new TestCertificateAuthority({.common_name = "Somebody Else's Root"});
  }
  static void TearDownTestSuite() {
    delete stranger_;
    delete intermediate_;
    delete root_;
  }

  // The fixture is constructed anew for each test, so anchors do not pile up. AddSystemRoots() is
  // not called, which keeps the results independent of the machine's own roots.
  void SetUp() override {
    ASSERT_TRUE(verifier_.AddTrustAnchor(X509Certificate::CreateFromBytes(root_->der())));
  }

  // A leaf for `dns_names`, valid from `not_before` to `not_after`, issued by `issuer` and
  // carrying `intermediates`.
  static X509CertificateRef Leaf(const TestCertificateAuthority& issuer,
                                 std::vector<std::string> dns_names,
                                 int64_t not_before = kNow - kDay,
                                 int64_t not_after = kNow + 365 * kDay,
                                 std::vector<const TestCertificateAuthority*> intermediates = {}) {
    TestCertificateOptions options;
    // Read before the move below empties dns_names. With no DNS names the common name is still
    // "site.example", so the "common name only" case asks for exactly that name and fails just
    // because no DNS name backs it.
    options.common_name = dns_names.empty() ? "site.example" : dns_names.front();
    options.dns_names = std::move(dns_names);
    options.not_before = not_before;
    options.not_after = not_after;
    std::vector<CertificateBufferRef> buffers;
    // Only what the caller lists is attached; the issuer is not added by itself. That is how the
    // "intermediate missing" case gets a leaf whose issuer the verifier cannot find.
    for (const TestCertificateAuthority* authority : intermediates)
      buffers.push_back(CertificateBuffer::Create(authority->der()));
    return X509Certificate::CreateFromBuffer(CertificateBuffer::Create(issuer.Issue(options)),
                                             std::move(buffers));
  }

  // Overwrites result_, so a test must look at it before the next call.
  int Verify(const X509CertificateRef& certificate, const char* host) {
    return verifier_.Verify(certificate, host, base::Time::FromSecondsSinceUnixEpoch(kNow),
                            &result_);
  }

  static TestCertificateAuthority* root_;
  static TestCertificateAuthority* intermediate_;
  static TestCertificateAuthority* stranger_;
  CertVerifier verifier_;
  CertVerifyResult result_;
};

TestCertificateAuthority* CertVerifierTest::root_ = nullptr;
TestCertificateAuthority* CertVerifierTest::intermediate_ = nullptr;
TestCertificateAuthority* CertVerifierTest::stranger_ = nullptr;

// One row per outcome. The rows with two faults pin the order of seriousness: expired and wrong
// host gives the name error, expired and untrusted gives the authority error.
TEST_F(CertVerifierTest, ErrorsOfLeaves) {
  struct Case {
    const char* name;
    X509CertificateRef certificate;
    const char* host;
    int error;
  };
  // All certificates are issued here, before the first check. The expired ones run from kNow - 30
  // * kDay (1797408000) to kNow - kDay (1799913600), so they ended a day before the time of the
  // check.
  const Case cases[] = {
      {"good", Leaf(*root_, {"site.example"}), "site.example", OK},
      {"second name", Leaf(*root_, {"site.example", "www.site.example"}), "www.site.example", OK},
      {"wildcard", Leaf(*root_, {"*.site.example"}), "a.site.example", OK},
      {"wildcard is one label", Leaf(*root_, {"*.site.example"}), "a.b.site.example",
       ERR_CERT_COMMON_NAME_INVALID},
      {"wildcard is not the base", Leaf(*root_, {"*.site.example"}), "site.example",
       ERR_CERT_COMMON_NAME_INVALID},
      {"wrong host", Leaf(*root_, {"site.example"}), "other.example", ERR_CERT_COMMON_NAME_INVALID},
      // The common name alone names no host.
      {"common name only", Leaf(*root_, {}), "site.example", ERR_CERT_COMMON_NAME_INVALID},
      {"expired", Leaf(*root_, {"site.example"}, kNow - 30 * kDay, kNow - kDay), "site.example",
       ERR_CERT_DATE_INVALID},
      {"not yet valid", Leaf(*root_, {"site.example"}, kNow + kDay, kNow + 30 * kDay),
       "site.example", ERR_CERT_DATE_INVALID},
      {"untrusted root", Leaf(*stranger_, {"site.example"}), "site.example",
       ERR_CERT_AUTHORITY_INVALID},
      {"self-signed",
       X509Certificate::CreateFromBytes(testing::MakeCertificate(
           {.common_name = "site.example", .dns_names = {"site.example"}})),
       "site.example", ERR_CERT_AUTHORITY_INVALID},
      {"through an intermediate",
       Leaf(*intermediate_, {"site.example"}, kNow - kDay, kNow + kDay, {intermediate_}),
       "site.example", OK},
      {"intermediate missing", Leaf(*intermediate_, {"site.example"}), "site.example",
       ERR_CERT_AUTHORITY_INVALID},
      // Several faults: the most serious one.
      {"expired and wrong host", Leaf(*root_, {"site.example"}, kNow - 30 * kDay, kNow - kDay),
       "other.example", ERR_CERT_COMMON_NAME_INVALID},
      {"expired and untrusted", Leaf(*stranger_, {"site.example"}, kNow - 30 * kDay, kNow - kDay),
       "site.example", ERR_CERT_AUTHORITY_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A null certificate would come back as ERR_CERT_INVALID and look like a verifier error, so a
    // failed creation stops the test here.
    ASSERT_TRUE(c.certificate);
    EXPECT_EQ(Verify(c.certificate, c.host), c.error);
    EXPECT_EQ(result_.error, c.error);
    EXPECT_FALSE(result_.is_issued_by_known_root) << "the test root is not the platform's";
  }
}

// The leaf carries only intermediate_, so the root at the end of the verified chain must have come
// from the verifier's anchors.
TEST_F(CertVerifierTest, TheVerifiedChainEndsAtTheAnchor) {
  const X509CertificateRef leaf =
      Leaf(*intermediate_, {"site.example"}, kNow - kDay, kNow + kDay, {intermediate_});
  ASSERT_EQ(Verify(leaf, "site.example"), OK);
  ASSERT_TRUE(result_.verified_cert);
  EXPECT_EQ(result_.verified_cert->der(), leaf->der());
  // Must stop the test on a mismatch, since the next lines index both entries: 0 is the leaf's
  // issuer, 1 the anchor above it.
  ASSERT_EQ(result_.verified_cert->intermediate_buffers().size(), 2u);
  EXPECT_EQ(result_.verified_cert->intermediate_buffers()[0]->der(), intermediate_->der());
  EXPECT_EQ(result_.verified_cert->intermediate_buffers()[1]->der(), root_->der());
}

// The same kind of leaf passes as "good" in the table above; only the missing anchor makes the
// difference here.
TEST_F(CertVerifierTest, NoAnchorsTrustsNothing) {
  CertVerifier empty;
  CertVerifyResult result;
  EXPECT_EQ(empty.Verify(Leaf(*root_, {"site.example"}), "site.example",
                         base::Time::FromSecondsSinceUnixEpoch(kNow), &result),
            ERR_CERT_AUTHORITY_INVALID);
  // Null is answered with an error code rather than being a precondition of the caller.
  EXPECT_EQ(
      empty.Verify(nullptr, "site.example", base::Time::FromSecondsSinceUnixEpoch(kNow), &result),
      ERR_CERT_INVALID);
  EXPECT_FALSE(empty.AddTrustAnchor(nullptr));
}

}  // namespace
}  // namespace net
