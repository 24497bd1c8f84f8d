#include "engine/net/x509_certificate.h"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/string_number_conversions.h"
#include "engine/net/testing/test_certificates.h"

namespace net {
namespace {

using testing::DerToPem;
using testing::MakeCertificate;
using testing::MakeCertificateChain;
using testing::TestCertificateOptions;

// A PKCS #7 signed-data bundle (no signers) of `ders`, in DER.
std::string Pkcs7Bundle(const std::vector<std::string>& ders) {
  std::unique_ptr<PKCS7, decltype(&PKCS7_free)> bundle(PKCS7_new(), &PKCS7_free);
  EXPECT_TRUE(PKCS7_set_type(bundle.get(), NID_pkcs7_signed));
  EXPECT_TRUE(PKCS7_content_new(bundle.get(), NID_pkcs7_data));
  for (const std::string& der : ders) {
    const unsigned char* cursor = reinterpret_cast<const unsigned char*>(der.data());
    std::unique_ptr<X509, decltype(&X509_free)> certificate(
        d2i_X509(nullptr, &cursor, static_cast<long>(der.size())), &X509_free);
    EXPECT_TRUE(certificate && PKCS7_add_certificate(bundle.get(), certificate.get()));
  }
  unsigned char* encoded = nullptr;
  const int length = i2d_PKCS7(bundle.get(), &encoded);
  std::string der(reinterpret_cast<const char*>(encoded), length > 0 ? length : 0);
  OPENSSL_free(encoded);
  return der;
}

std::string Pkcs7Pem(const std::string& der) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
  PEM_write_bio(bio.get(), "PKCS7", "", reinterpret_cast<const unsigned char*>(der.data()),
                static_cast<long>(der.size()));
  char* text = nullptr;
  const long length = BIO_get_mem_data(bio.get(), &text);
  return std::string(text, length);
}

base::Time SecondsSinceEpoch(int64_t seconds) {
  return base::Time::UnixEpoch() + base::TimeDelta::FromSeconds(seconds);
}

TEST(X509CertificateTest, ReadsNamesSerialAndValidityOfTheLeaf) {
  TestCertificateOptions leaf;
  leaf.common_name = "leaf.example";
  leaf.organizations = {"First Org", "Second Org"};
  leaf.organization_units = {"Unit A", "Unit B"};
  leaf.locality = "Z\xc3\xbcrich";
  leaf.state = "Canterbury";
  leaf.country = "NZ";
  leaf.serial = {0x12, 0xab};
  leaf.not_before = 1;
  leaf.not_after = 253402300799;  // 9999-12-31 23:59:59, the usual "never expires".
  TestCertificateOptions root;
  root.common_name = "Example Root";
  root.organizations = {"Root Org"};
  const std::vector<std::string> chain = MakeCertificateChain({leaf, root});

  X509CertificateRef certificate = X509Certificate::CreateFromBytes(chain[0]);
  ASSERT_TRUE(certificate);
  EXPECT_EQ(certificate->subject().common_name, "leaf.example");
  EXPECT_EQ(certificate->subject().organization_names,
            (std::vector<std::string>{"First Org", "Second Org"}));
  EXPECT_EQ(certificate->subject().organization_unit_names,
            (std::vector<std::string>{"Unit A", "Unit B"}));
  EXPECT_EQ(certificate->subject().locality_name, "Z\xc3\xbcrich");
  EXPECT_EQ(certificate->subject().state_or_province_name, "Canterbury");
  EXPECT_EQ(certificate->subject().country_name, "NZ");
  EXPECT_EQ(certificate->issuer().common_name, "Example Root");
  EXPECT_EQ(certificate->issuer().organization_names, std::vector<std::string>{"Root Org"});
  EXPECT_EQ(base::HexEncode(certificate->serial_number()), "12AB");
  EXPECT_EQ(certificate->valid_start(), SecondsSinceEpoch(1));
  EXPECT_EQ(certificate->valid_expiry(), SecondsSinceEpoch(253402300799));
  EXPECT_DOUBLE_EQ(certificate->valid_expiry().InSecondsFSinceUnixEpoch(), 253402300799.0);
  EXPECT_EQ(certificate->der(), chain[0]);
  EXPECT_TRUE(certificate->intermediate_buffers().empty());
}

TEST(X509CertificateTest, SerialNumberKeepsItsEncodedBytes) {
  struct Case {
    std::vector<uint8_t> magnitude;
    const char* encoded_hex;
  };
  const Case cases[] = {
      {{0x01}, "01"},
      // The top bit set: DER adds a zero byte so that the number stays positive.
      {{0x80, 0x01}, "008001"},
      {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, "00FFFFFFFFFFFFFFFFFF"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.encoded_hex);
    TestCertificateOptions options;
    options.common_name = "serial";
    options.serial = test_case.magnitude;
    X509CertificateRef certificate = X509Certificate::CreateFromBytes(MakeCertificate(options));
    ASSERT_TRUE(certificate);
    EXPECT_EQ(base::HexEncode(certificate->serial_number()), test_case.encoded_hex);
  }
}

TEST(X509CertificateTest, ValidityBeforeTheEpochIsNegative) {
  TestCertificateOptions options;
  options.common_name = "old";
  options.not_before = -86400;  // 1969-12-31, still a UTCTime.
  X509CertificateRef certificate = X509Certificate::CreateFromBytes(MakeCertificate(options));
  ASSERT_TRUE(certificate);
  EXPECT_DOUBLE_EQ(certificate->valid_start().InSecondsFSinceUnixEpoch(), -86400.0);
}

TEST(X509CertificateTest, DisplayNameFallsBackThroughTheNames) {
  struct Case {
    CertificatePrincipal principal;
    const char* display_name;
  };
  CertificatePrincipal everything;
  everything.common_name = "Common";
  everything.organization_names = {"Org"};
  everything.organization_unit_names = {"Unit"};
  CertificatePrincipal organisations;
  organisations.organization_names = {"Org 1", "Org 2"};
  organisations.organization_unit_names = {"Unit"};
  CertificatePrincipal units;
  units.organization_unit_names = {"Unit 1", "Unit 2"};
  units.locality_name = "Somewhere";
  const Case cases[] = {
      {everything, "Common"},
      {organisations, "Org 1"},
      {units, "Unit 1"},
      {CertificatePrincipal(), ""},
  };
  for (const Case& test_case : cases)
    EXPECT_EQ(test_case.principal.GetDisplayName(), test_case.display_name);
}

TEST(X509CertificateTest, MalformedBytesMakeNoCertificateAndLeaveNoOpenSslError) {
  TestCertificateOptions options;
  options.common_name = "good";
  const std::string der = MakeCertificate(options);
  // OpenSSL will not write a name that is not UTF-8, so one is patched into the bytes (signatures
  // are not checked here).
  const std::string placeholder = MakeCertificate({.common_name = "@@PLACEHOLDER@@"});
  std::string bad_name = placeholder;
  bad_name.replace(bad_name.find("@@PLACEHOLDER@@"), 2, "\xff\xfe");
  std::string patched_name = placeholder;
  patched_name.replace(patched_name.find("@@PLACEHOLDER@@"), 2, "ok");
  ASSERT_TRUE(X509Certificate::CreateFromBytes(patched_name)) << "only the bad text may fail";
  struct Case {
    const char* description;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"text", "not a certificate"},
      {"truncated", der.substr(0, der.size() - 1)},
      {"only the header", der.substr(0, 4)},
      {"trailing byte", der + std::string(1, '\0')},
      {"two certificates", der + der},
      {"PEM text is not DER", DerToPem(der)},
      {"a name that is not UTF-8", bad_name},
  };
  ERR_clear_error();
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.description);
    EXPECT_FALSE(X509Certificate::CreateFromBytes(test_case.bytes));
    EXPECT_EQ(ERR_peek_error(), 0u) << "a parse failure left an error for the next OpenSSL user";
  }
}

TEST(X509CertificateTest, CreateFromBufferKeepsTheBuffersItWasGiven) {
  const std::vector<std::string> chain =
      MakeCertificateChain({{.common_name = "leaf"}, {.common_name = "ca"}});
  CertificateBufferRef leaf = CertificateBuffer::Create(chain[0]);
  CertificateBufferRef issuer = CertificateBuffer::Create(chain[1]);
  // Intermediates are kept as they came: only the leaf is parsed.
  CertificateBufferRef not_a_certificate = CertificateBuffer::Create("junk");
  X509CertificateRef certificate =
      X509Certificate::CreateFromBuffer(leaf, {issuer, not_a_certificate});
  ASSERT_TRUE(certificate);
  EXPECT_EQ(certificate->cert_buffer(), leaf);
  ASSERT_EQ(certificate->intermediate_buffers().size(), 2u);
  EXPECT_EQ(certificate->intermediate_buffers()[0], issuer);
  EXPECT_EQ(certificate->intermediate_buffers()[1], not_a_certificate);

  EXPECT_FALSE(X509Certificate::CreateFromBuffer(nullptr, {}));
  EXPECT_FALSE(X509Certificate::CreateFromBuffer(leaf, {issuer, nullptr}));
  EXPECT_FALSE(X509Certificate::CreateFromBuffer(not_a_certificate, {issuer}));
}

TEST(X509CertificateTest, EqualsIncludingChainComparesEveryBuffer) {
  const std::vector<std::string> chain = MakeCertificateChain(
      {{.common_name = "leaf"}, {.common_name = "mid"}, {.common_name = "ca"}});
  auto make = [&chain](std::vector<size_t> intermediates) {
    std::vector<CertificateBufferRef> buffers;
    for (size_t index : intermediates)
      buffers.push_back(CertificateBuffer::Create(chain[index]));
    return X509Certificate::CreateFromBuffer(CertificateBuffer::Create(chain[0]),
                                             std::move(buffers));
  };
  EXPECT_TRUE(make({1, 2})->EqualsIncludingChain(*make({1, 2})));
  EXPECT_FALSE(make({1, 2})->EqualsIncludingChain(*make({1})));
  EXPECT_FALSE(make({1, 2})->EqualsIncludingChain(*make({2, 1})));
  EXPECT_FALSE(make({})->EqualsIncludingChain(*X509Certificate::CreateFromBytes(chain[1])));
}

TEST(X509CertificateTest, PemEncodingReadsBackToTheSameCertificate) {
  const std::string der = MakeCertificate({.common_name = "pem"});
  std::string pem;
  ASSERT_TRUE(X509Certificate::GetPemEncodedFromDer(der, &pem));
  EXPECT_EQ(pem.rfind("-----BEGIN CERTIFICATE-----\n", 0), 0u);
  EXPECT_TRUE(pem.ends_with("\n-----END CERTIFICATE-----\n"));
  size_t line_start = 0;
  while (line_start < pem.size()) {
    const size_t line_end = pem.find('\n', line_start);
    ASSERT_NE(line_end, std::string::npos) << "every line ends in a line feed";
    const std::string line = pem.substr(line_start, line_end - line_start);
    if (!line.starts_with("-----")) {
      EXPECT_LE(line.size(), 64u);
    }
    line_start = line_end + 1;
  }
  std::vector<X509CertificateRef> read =
      X509Certificate::CreateListFromBytes(pem, X509Certificate::kFormatSingleCertificate);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->der(), der);
  EXPECT_FALSE(X509Certificate::GetPemEncodedFromDer("", &pem));
}

TEST(X509CertificateTest, CertificateListFindsEveryCertificateInOrder) {
  const std::vector<std::string> ders = MakeCertificateChain(
      {{.common_name = "one"}, {.common_name = "two"}, {.common_name = "three"}});
  const std::string one = DerToPem(ders[0]);
  const std::string two = DerToPem(ders[1]);
  const std::string three = DerToPem(ders[2]);
  const std::string key_block = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
  std::string with_headers = one;
  with_headers.insert(with_headers.find('\n') + 1, "Proc-Type: 4,ENCRYPTED\n\n");
  std::string broken_base64 = two;
  broken_base64.replace(broken_base64.find('\n') + 1, 4, "!!!!");
  const std::string not_a_certificate =
      "-----BEGIN CERTIFICATE-----\naGVsbG8=\n-----END CERTIFICATE-----\n";

  struct Case {
    const char* description;
    std::string data;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"one block", one, {"one"}},
      {"three blocks, text around them",
       "intro\n" + one + "between\n" + two + three + "end",
       {"one", "two", "three"}},
      {"other labels are skipped", key_block + two, {"two"}},
      {"blocks with headers are skipped", with_headers + three, {"three"}},
      {"a broken block is read past", broken_base64 + three, {"three"}},
      {"a block that is no certificate is skipped", not_a_certificate + one, {"one"}},
      {"raw DER when there is no block", ders[1], {"two"}},
      {"a begin line without an end", "-----BEGIN CERTIFICATE-----\nMIIB\n", {}},
      {"nothing", "", {}},
      {"text only", "no certificates here", {}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.description);
    ERR_clear_error();
    std::vector<std::string> names;
    for (const X509CertificateRef& certificate : X509Certificate::CreateListFromBytes(
             test_case.data, X509Certificate::kFormatSingleCertificate)) {
      names.push_back(certificate->subject().common_name);
      EXPECT_TRUE(certificate->intermediate_buffers().empty());
    }
    EXPECT_EQ(names, test_case.names);
    EXPECT_EQ(ERR_peek_error(), 0u);
  }
  EXPECT_TRUE(X509Certificate::CreateListFromBytes(one, 0).empty()) << "no format asked for";
}

TEST(X509CertificateTest, Pkcs7BundlesAreReadWhenAskedFor) {
  const std::vector<std::string> ders =
      MakeCertificateChain({{.common_name = "leaf"}, {.common_name = "root"}});
  const std::string bundle = Pkcs7Bundle(ders);
  ASSERT_FALSE(bundle.empty());
  struct Case {
    const char* description;
    std::string data;
    int format;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"DER bundle", bundle, X509Certificate::kFormatPkcs7, {"leaf", "root"}},
      {"PEM bundle", Pkcs7Pem(bundle), X509Certificate::kFormatPkcs7, {"leaf", "root"}},
      {"either form, a bundle", Pkcs7Pem(bundle), X509Certificate::kFormatAuto, {"leaf", "root"}},
      {"either form, a certificate", DerToPem(ders[1]), X509Certificate::kFormatAuto, {"root"}},
      {"a bundle is no single certificate", bundle, X509Certificate::kFormatSingleCertificate, {}},
      {"a certificate is no bundle", ders[0], X509Certificate::kFormatPkcs7, {}},
      {"a truncated bundle", bundle.substr(0, bundle.size() - 3), X509Certificate::kFormatAuto, {}},
      {"a bundle with bytes after it", bundle + "x", X509Certificate::kFormatPkcs7, {}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.description);
    ERR_clear_error();
    std::vector<std::string> names;
    for (const X509CertificateRef& certificate :
         X509Certificate::CreateListFromBytes(test_case.data, test_case.format))
      names.push_back(certificate->subject().common_name);
    EXPECT_EQ(names, test_case.names);
    EXPECT_EQ(ERR_peek_error(), 0u);
  }
}

TEST(X509CertificateTest, FingerprintIsTheSha256OfTheDerBytes) {
  // The digest of "abc" from FIPS 180-2.
  EXPECT_EQ(base::HexEncode(X509Certificate::CalculateFingerprint256("abc").data(), 32),
            "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
  const std::string der = MakeCertificate({.common_name = "hash"});
  EXPECT_EQ(X509Certificate::CreateFromBytes(der)->CalculateFingerprint256(),
            X509Certificate::CalculateFingerprint256(der));
}

}  // namespace
}  // namespace net
