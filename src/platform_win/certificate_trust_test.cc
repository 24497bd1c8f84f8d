/*
 * Runs the trust dialog against generated certificates, with a scripted answerer in place of the
 * user and the certificate store in a temporary directory. A test sets the answer with AnswerWith,
 * calls Trust, which waits for the promise and turns its outcome into text, and then checks the
 * number of questions, stored roots and change notifications.
 */
#include "src/platform_win/certificate_trust.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>

#include "engine/base/scoped_temp_dir.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/net/cert_database.h"
#include "engine/net/testing/test_certificates.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/platform_win/testing/dialog_test_support.h"
#include "winsys/com/apartment.h"
#include "winsys/crypt/certificate_store.h"
#include "winsys/dialogs/task_dialog.h"
#include "winsys/testing/dialog_testing.h"

namespace brindlex {
namespace {

using Action = winsys::testing::TaskDialogAnswer::Action;

class CertificateTrustTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
    // Points the user's data folder at a fresh directory, so that each test starts with no trusted
    // roots and leaves the real ones alone. It has to be set before the first certificate is
    // checked.
    setenv("XDG_DATA_HOME", dir_.GetPath().value().c_str(), 1);
  }
  void TearDown() override {
    // The answerer captures the fixture, so it is removed before the fixture goes.
    winsys::testing::SetTaskDialogAnswerer(nullptr);
    unsetenv("XDG_DATA_HOME");
    V8Test::TearDown();
  }

  // Answers the question with `action` (pressing the Trust button for kPress) and counts it.
  void AnswerWith(Action action) {
    winsys::testing::SetTaskDialogAnswerer(
        [this, action](const winsys::testing::TaskDialogRecord& record) {
          // Runs on the dialog's thread. The tests read the recorded texts only after the promise
          // has settled.
          ++questions_;
          last_content_ = base::UTF16ToUTF8(record.content);
          last_instruction_ = base::UTF16ToUTF8(record.main_instruction);
          return winsys::testing::TaskDialogAnswer{action, 100};
        });
  }

  // "resolved", or "rejected: <message>", once the promise settled.
  std::string Settle(v8::Local<v8::Promise> promise) {
    // The answer comes back as a task on this thread, so the loop has to be run for the promise to
    // settle.
    EXPECT_TRUE(testing::RunUntil([this] { RunUntilIdle(); },
                                  [&] { return promise->State() != v8::Promise::kPending; }));
    if (promise->State() == v8::Promise::kFulfilled)
      return "resolved";
    // The rejection value is a script object; making it a global lets a script read its message.
    SetGlobal("settled", promise->Result());
    return "rejected: " + RunScriptToString("settled.message");
  }

  std::string Trust(const std::string& der, std::string_view message = "") {
    net::X509CertificateRef certificate = net::X509Certificate::CreateFromBytes(der);
    EXPECT_TRUE(certificate);
    // The scope must be open before the promise's local handle is created and stay open until
    // Settle has read it.
    v8::HandleScope scope(isolate());
    return Settle(ShowCertificateTrustDialog(isolate(), nullptr, *certificate, message));
  }

  size_t TrustedRootCount() {
    std::error_code error;
    size_t count = 0;
    // The store's folder may not exist before the first addition. With the error code given, the
    // iterator then equals the end iterator and the count is 0 instead of an exception.
    for (auto it = std::filesystem::directory_iterator(
             winsys::UserCertificateStoreFolder("Root").value(), error);
         it != std::filesystem::directory_iterator(); ++it) {
      ++count;
    }
    return count;
  }

  winsys::ScopedComInitializer apartment_;
  base::ScopedTempDir dir_;
  std::atomic<int> questions_{0};
  std::string last_content_;
  std::string last_instruction_;
};

// Counts the trust store's change notifications.
class TrustStoreChanges : public net::CertDatabase::Observer {
 public:
  TrustStoreChanges() { net::CertDatabase::GetInstance()->AddObserver(this); }
  ~TrustStoreChanges() override { net::CertDatabase::GetInstance()->RemoveObserver(this); }
  void OnTrustStoreChanged() override { ++count; }
  int count = 0;
};

TEST_F(CertificateTrustTest, ASelfIssuedCertificateIsTrustedOnlyWithConsent) {
  const std::string der = net::testing::MakeCertificate({.common_name = "self.example"});
  TrustStoreChanges changes;

  // Refusal comes first, while the store is empty, so that the zero count proves that nothing is
  // added without consent.
  AnswerWith(Action::kDismiss);
  EXPECT_EQ(Trust(der, "Trust the test server?"),
            "rejected: " + std::string(kCertificateTrustRefusedError));
  EXPECT_EQ(TrustedRootCount(), 0u);
  EXPECT_EQ(last_instruction_, "Trust the test server?");
  EXPECT_NE(last_content_.find("Subject: self.example"), std::string::npos) << last_content_;
  EXPECT_NE(last_content_.find("SHA-256: "), std::string::npos) << last_content_;

  AnswerWith(Action::kPress);
  EXPECT_EQ(Trust(der), "resolved");
  EXPECT_EQ(TrustedRootCount(), 1u);
  EXPECT_EQ(last_instruction_, kDefaultCertificateTrustMessage);

  // Trusted now: nothing is asked or added again.
  EXPECT_EQ(Trust(der), "resolved");
  // One question was dismissed and one accepted; the third call resolved without asking.
  EXPECT_EQ(questions_.load(), 2);
  EXPECT_EQ(TrustedRootCount(), 1u);
  // Only the one addition changed the trust store.
  EXPECT_EQ(changes.count, 1);
}

TEST_F(CertificateTrustTest, AFaultyChainIsNeverTrusted) {
  std::string bad_signature = net::testing::MakeCertificate({.common_name = "forged.example"});
  // A certificate's DER encoding ends with the signature, so flipping the last bit spoils the
  // signature and leaves the fields readable.
  bad_signature.back() ^= 0x01;
  // Valid from the epoch for 86400 seconds, so it expired on 2 January 1970.
  const std::string expired = net::testing::MakeCertificate(
      {.common_name = "old.example", .not_before = 0, .not_after = 86400});
  // Only the leaf is taken from the chain, so its issuer cannot be found.
  const std::string missing_issuer = net::testing::MakeCertificateChain(
      {{.common_name = "leaf.example"}, {.common_name = "Unknown Root"}})[0];
  // The answerer would agree if it were asked, so the rejections must come from the chain check
  // alone.
  AnswerWith(Action::kPress);
  for (const std::string& der : {bad_signature, expired, missing_issuer})
    EXPECT_EQ(Trust(der), "rejected: " + std::string(kCertificateNotTrustableError));
  EXPECT_EQ(questions_.load(), 0);
  EXPECT_EQ(TrustedRootCount(), 0u);
}

}  // namespace
}  // namespace brindlex
