/*
 * Runs the conversions of certificates, challenges, verification requests and certificate lists,
 * and compares what script sees with known values. Most tests draw on one generated
 * four-certificate chain, from which Make() cuts a certificate with chosen intermediates. Objects
 * going to script are published as the global "value" and read back mostly as JSON text, which
 * pins the form of a value as well as its content. Certificates coming from script are compared by
 * their DER bytes or display names. The verification test near the end leaves the shared chain
 * aside and runs a verifier over authorities of its own.
 */
#include "src/bindings/certificate_converter.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/net/cert_verifier.h"
#include "engine/net/net_errors.h"
#include "engine/net/testing/test_certificates.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/script_dictionary.h"

namespace brindlex {
namespace {

using net::X509Certificate;
using net::X509CertificateRef;

// One chain for the suite: chain_[0] (the leaf) is issued by chain_[1], and so on up to the
// self-signed root, chain_[3].
class CertificateConverterTest : public v8_helpers::testing::V8Test {
 protected:
  // Runs once, before the first test of the suite, so the tests share the chain and must only read
  // it. Der(), Pem() and Make() work only between this and TearDownTestSuite().
  static void SetUpTestSuite() {
    net::testing::TestCertificateOptions leaf;
    leaf.common_name = "leaf.example";
    leaf.organizations = {"Leaf Org", "Other Org"};
    leaf.organization_units = {"Web"};
    leaf.locality = "Wellington";
    leaf.state = "Wellington Region";
    leaf.country = "NZ";
    // The first byte is below 0x10 on purpose: its leading zero must survive, giving "0ABCDE" and
    // not "ABCDE".
    leaf.serial = {0x0a, 0xbc, 0xde};
    // One second after the epoch, because 0 would look the same as no time at all.
    leaf.not_before = 1;
    // Larger than 2147483647, so an expiry squeezed through a signed 32-bit integer would fail the
    // comparison.
    leaf.not_after = 4102444800;
    net::testing::TestCertificateOptions middle;
    middle.organizations = {"Middle CA Org"};  // No common name: shown by organisation.
    net::testing::TestCertificateOptions upper;
    upper.common_name = "Upper CA";
    net::testing::TestCertificateOptions root;
    root.common_name = "Root CA";
    chain_ = new std::vector<std::string>(
        net::testing::MakeCertificateChain({leaf, middle, upper, root}));
  }
  static void TearDownTestSuite() {
    delete chain_;
    chain_ = nullptr;
  }

  // Valid indexes are 0 to 3; at() throws on a larger one instead of reading past the chain.
  static const std::string& Der(size_t index) { return chain_->at(index); }
  static std::string Pem(size_t index) { return net::testing::DerToPem(Der(index)); }

  // The certificate of chain_[leaf] carrying chain_[intermediates...] as its intermediates.
  static X509CertificateRef Make(size_t leaf, std::vector<std::string> intermediates = {}) {
    std::vector<net::CertificateBufferRef> buffers;
    for (const std::string& der : intermediates)
      buffers.push_back(net::CertificateBuffer::Create(der));
    // An intermediate need not be a certificate: one test passes "junk" among them and still
    // expects a leaf back, so that it can see where the nesting stops.
    X509CertificateRef certificate = X509Certificate::CreateFromBuffer(
        net::CertificateBuffer::Create(Der(leaf)), std::move(buffers));
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that has to return one. After a failure the null reference still goes to
    // the caller.
    EXPECT_TRUE(certificate);
    return certificate;
  }

  // Makes `value` the global "value" and answers the JSON of `expression` over it.
  std::string Inspect(v8::Local<v8::Value> value, std::string_view expression) {
    // The global stays set after the call, so a test can go on reading the same object with
    // RunScriptToString() until the next Inspect() replaces it.
    SetGlobal("value", value);
    // JSON.stringify writes an undefined array element as null, so a list of values cannot tell a
    // missing key from a null one. Object.keys has to be compared as well where that matters.
    return RunScriptToString("JSON.stringify(" + std::string(expression) + ")");
  }

  // Owned by the suite: allocated in SetUpTestSuite(), freed in TearDownTestSuite() and null
  // outside the two.
  static std::vector<std::string>* chain_;
};

std::vector<std::string>* CertificateConverterTest::chain_ = nullptr;

// The fingerprint text computed without the code under test.
std::string ExpectedFingerprint(const std::string& der) {
  unsigned char digest[32];
  unsigned int length = 0;
  EXPECT_TRUE(EVP_Digest(der.data(), der.size(), digest, &length, EVP_sha256(), nullptr));
  // Base64 turns 32 bytes into 11 groups of four characters, 44 in all, and EVP_EncodeBlock adds a
  // terminating NUL, which makes 45. The NUL is also what lets the text be read as a C string
  // below.
  unsigned char text[45];
  EVP_EncodeBlock(text, digest, 32);
  return "sha256/" + std::string(reinterpret_cast<char*>(text));
}

TEST_F(CertificateConverterTest, CertificateObjectHasItsKeysInOrder) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Value> object = CertificateToScript(isolate(), Make(0));
  // Object.keys lists these keys in the order they were created, so two stores that swap places
  // fail here just as a missing key does.
  EXPECT_EQ(Inspect(object, "Object.keys(value)"),
            R"(["data","issuer","issuerName","subject","subjectName","serialNumber",)"
            R"("validStart","validExpiry","fingerprint"])")
      << "no issuerCert without intermediates";
  EXPECT_EQ(Inspect(object, "Object.keys(value.subject)"),
            R"(["commonName","organizations","organizationUnits","locality","state","country"])");
  EXPECT_EQ(Inspect(object, "value.subject"),
            R"({"commonName":"leaf.example","organizations":["Leaf Org","Other Org"],)"
            R"("organizationUnits":["Web"],"locality":"Wellington",)"
            R"("state":"Wellington Region","country":"NZ"})");
  // Parts that the issuer's name lacks are still present, as empty strings and empty arrays.
  EXPECT_EQ(Inspect(object, "value.issuer"),
            R"({"commonName":"","organizations":["Middle CA Org"],"organizationUnits":[],)"
            R"("locality":"","state":"","country":""})");
  // The issuer has no common name, so its display name falls back to the organisation, while
  // "commonName" in the principal above stays empty.
  EXPECT_EQ(Inspect(object, "[value.subjectName, value.issuerName, value.serialNumber]"),
            R"(["leaf.example","Middle CA Org","0ABCDE"])");
  EXPECT_EQ(Inspect(object, "[value.validStart, value.validExpiry]"), "[1,4102444800]");
  // Inspect() answers JSON, hence the quotes added around the expected text.
  EXPECT_EQ(Inspect(object, "value.fingerprint"), "\"" + ExpectedFingerprint(Der(0)) + "\"");
  // Read without JSON.stringify, which would turn the line breaks of the PEM text into escape
  // sequences.
  EXPECT_EQ(RunScriptToString("value.data"), Pem(0));
}

TEST_F(CertificateConverterTest, IntermediatesNestAsIssuerObjects) {
  struct Case {
    const char* description;
    std::vector<std::string> intermediates;
    const char* subject_names;
  };
  // In both junk rows a real certificate follows the junk, yet its name must not appear: the chain
  // ends above the junk and does not skip over it.
  const Case cases[] = {
      {"two intermediates", {Der(1), Der(2)}, R"(["leaf.example","Middle CA Org","Upper CA"])"},
      {"three intermediates",
       {Der(1), Der(2), Der(3)},
       R"(["leaf.example","Middle CA Org","Upper CA","Root CA"])"},
      {"the first intermediate is no certificate", {"junk", Der(2)}, R"(["leaf.example"])"},
      {"the second intermediate is no certificate",
       {Der(1), "junk", Der(3)},
       R"(["leaf.example","Middle CA Org"])"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.description);
    v8::HandleScope scope(isolate());
    SetGlobal("value", CertificateToScript(isolate(), Make(0, test_case.intermediates)));
    // Climbs from the leaf through "issuerCert" until there is none, collecting one name per
    // level. A level that has "issuerCert" anywhere but last among its keys turns the answer into
    // "misplaced", which matches no row.
    EXPECT_EQ(RunScriptToString(R"(JSON.stringify((() => {
      const names = [];
      for (let level = value; level; level = level.issuerCert) {
        names.push(level.subjectName);
        const keys = Object.keys(level);
        if ('issuerCert' in level && keys[keys.length - 1] !== 'issuerCert') return 'misplaced';
      }
      return names;
    })()))"),
              test_case.subject_names);
  }
  // The names alone would not show that the nested objects carry their own bytes, so "data" is
  // checked one level down and "fingerprint" two levels down.
  v8::HandleScope scope(isolate());
  SetGlobal("value", CertificateToScript(isolate(), Make(0, {Der(1), Der(2)})));
  EXPECT_EQ(RunScriptToString("value.issuerCert.data"), Pem(1));
  EXPECT_EQ(RunScriptToString("value.issuerCert.issuerCert.fingerprint"),
            ExpectedFingerprint(Der(2)));
}

TEST_F(CertificateConverterTest, NullCertificateIsNull) {
  v8::HandleScope scope(isolate());
  EXPECT_TRUE(CertificateToScript(isolate(), nullptr)->IsNull());
}

TEST_F(CertificateConverterTest, CertificateComesBackFromItsScriptObject) {
  v8::HandleScope scope(isolate());
  struct Case {
    const char* description;
    X509CertificateRef certificate;
    // DER bytes of the intermediates expected after the round trip, which can be fewer than went
    // in.
    std::vector<std::string> intermediates_back;
  };
  const Case cases[] = {
      {"a leaf alone", Make(0), {}},
      {"one intermediate", Make(0, {Der(1)}), {Der(1)}},
      // Only the leaf's own issuer is kept.
      {"two intermediates", Make(0, {Der(1), Der(2)}), {Der(1)}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.description);
    X509CertificateRef back;
    // Both directions run back to back, so the reader is tested on exactly the text that the
    // writer produces.
    ASSERT_TRUE(CertificateFromValue(isolate(),
                                     CertificateToScript(isolate(), test_case.certificate), &back));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->der(), Der(0));
    std::vector<std::string> intermediates;
    for (const net::CertificateBufferRef& buffer : back->intermediate_buffers())
      intermediates.push_back(std::string(buffer->der()));
    EXPECT_EQ(intermediates, test_case.intermediates_back);
  }
}

TEST_F(CertificateConverterTest, CertificateFromScriptReadsDataAndIssuer) {
  v8::HandleScope scope(isolate());
  // The PEM texts become globals so that the sources in the table can join, cut and alter them in
  // script.
  SetGlobal("LEAF", v8_helpers::StringToV8(isolate(), Pem(0)));
  SetGlobal("ISSUER", v8_helpers::StringToV8(isolate(), Pem(1)));
  SetGlobal("OTHER", v8_helpers::StringToV8(isolate(), Pem(2)));
  struct Case {
    const char* source;
    const char* leaf_name;  // Empty: the conversion fails.
    // Empty: the result carries no intermediates. Not looked at when the conversion fails.
    const char* issuer_name;
  };
  // In the second row the first PEM block wins and the second does not become an intermediate; in
  // the third, text ahead of the block is skipped. Object.create puts "data" on the prototype, so
  // an inherited value counts. Among the failures, cutting 40 characters removes the whole
  // 25-character END line and some Base64 before it, "@@" lies outside the Base64 alphabet, and a
  // usable issuer does not make up for an empty "data".
  const Case cases[] = {
      {"({data: LEAF})", "leaf.example", ""},
      {"({data: LEAF + OTHER})", "leaf.example", ""},
      {"({data: 'text before\\n' + OTHER})", "Upper CA", ""},
      {"({data: LEAF, issuerCert: {data: ISSUER}})", "leaf.example", "Middle CA Org"},
      {"({data: LEAF, issuerCert: {data: ISSUER, issuerCert: {data: OTHER}}})", "leaf.example",
       "Middle CA Org"},
      // An issuer that cannot be used is left out rather than failing the whole.
      {"({data: LEAF, issuerCert: {data: 'junk'}})", "leaf.example", ""},
      {"({data: LEAF, issuerCert: 42})", "leaf.example", ""},
      {"({data: LEAF, issuerCert: null})", "leaf.example", ""},
      {"Object.assign(Object.create({data: LEAF}), {})", "leaf.example", ""},
      // Failures.
      {"undefined", "", ""},
      {"null", "", ""},
      {"42", "", ""},
      {"LEAF", "", ""},
      {"({})", "", ""},
      {"({data: 42})", "", ""},
      {"({data: 'not a certificate'})", "", ""},
      {"({data: LEAF.slice(0, LEAF.length - 40)})", "", ""},
      {"({data: LEAF.replace('CERTIFICATE-----\\n', 'CERTIFICATE-----\\n@@')})", "", ""},
      {"({data: '', issuerCert: {data: ISSUER}})", "", ""},
  };
  // No row expects the root, so a destination that still equals it was not written.
  const X509CertificateRef sentinel = Make(3);
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.source);
    X509CertificateRef out = sentinel;
    const bool converts = CertificateFromValue(isolate(), RunScript(test_case.source), &out);
    EXPECT_EQ(converts, *test_case.leaf_name != '\0');
    if (!converts) {
      EXPECT_EQ(out, sentinel) << "a failure leaves the destination as it was";
      continue;
    }
    ASSERT_TRUE(out);
    EXPECT_EQ(out->subject().GetDisplayName(), test_case.leaf_name);
    if (*test_case.issuer_name == '\0') {
      EXPECT_TRUE(out->intermediate_buffers().empty());
    } else {
      ASSERT_EQ(out->intermediate_buffers().size(), 1u);
      // An intermediate is held as bare bytes, so it is parsed into a certificate of its own to
      // learn its name.
      EXPECT_EQ(X509Certificate::CreateFromBuffer(out->intermediate_buffers()[0], {})
                    ->subject()
                    .GetDisplayName(),
                test_case.issuer_name);
    }
  }
}

TEST_F(CertificateConverterTest, IssuerChainThatLeadsBackToItselfIsReadToAnEnd) {
  v8::HandleScope scope(isolate());
  SetGlobal("LEAF", v8_helpers::StringToV8(isolate(), Pem(0)));
  // The getter returns the object it belongs to, so each level is the leaf again and the chain has
  // no end. The global "reads" counts how often the getter ran.
  v8::Local<v8::Value> looped = RunScript(R"((() => {
    globalThis.reads = 0;
    const certificate = {data: LEAF};
    Object.defineProperty(certificate, 'issuerCert', {get() { ++reads; return certificate; }});
    return certificate;
  })())");
  X509CertificateRef out;
  ASSERT_TRUE(CertificateFromValue(isolate(), looped, &out));
  ASSERT_EQ(out->intermediate_buffers().size(), 1u);
  // The leaf is its own issuer here, so the one intermediate kept holds the leaf's bytes.
  EXPECT_EQ(out->intermediate_buffers()[0]->der(), Der(0));
  // One read at the leaf and one at each of levels 1 to 15 make 16. Level 16 is reached, but its
  // own "issuerCert" is not read.
  EXPECT_EQ(RunScriptToString("reads"), std::to_string(kMaxIssuerCertDepth));
}

TEST_F(CertificateConverterTest, ThrowingDataGetterFailsAndLeavesTheExceptionPending) {
  v8::HandleScope scope(isolate());
  // Has to exist before the conversion runs. It receives what the getter throws, which shows that
  // the converter let the exception through instead of clearing it.
  v8::TryCatch try_catch(isolate());
  // Evaluating the literal only defines the getter; the throw comes when the conversion reads
  // "data".
  v8::Local<v8::Value> value = RunScript("({get data() { throw new Error('no data'); }})");
  X509CertificateRef out;
  EXPECT_FALSE(CertificateFromValue(isolate(), value, &out));
  EXPECT_FALSE(out);
  EXPECT_TRUE(try_catch.HasCaught());
}

TEST_F(CertificateConverterTest, DictionaryTakesCertificatesWithKeyObjects) {
  v8::HandleScope scope(isolate());
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate());
  const std::string key = "picked";
  // One intermediate is the most that a trip through script keeps; a second one would be lost on
  // the way back.
  EXPECT_TRUE(ScriptDictionarySet(dictionary, DictionaryKeyObject(key), Make(0, {Der(1)})));
  X509CertificateRef out;
  EXPECT_TRUE(ScriptDictionaryGet(dictionary, DictionaryKeyObject(key), &out));
  ASSERT_TRUE(out);
  // Make() builds a separate certificate for the comparison, so this is equality of content, not
  // of identity.
  EXPECT_TRUE(out->EqualsIncludingChain(*Make(0, {Der(1)})));

  const std::string absent = "absent";
  // A recognisable value, to show that a get of a missing key does not reset the destination.
  X509CertificateRef untouched = Make(2);
  EXPECT_FALSE(ScriptDictionaryGet(dictionary, DictionaryKeyObject(absent), &untouched));
  EXPECT_EQ(untouched->der(), Der(2));
}

TEST_F(CertificateConverterTest, AuthenticationChallengeObject) {
  v8::HandleScope scope(isolate());
  net::AuthChallengeInfo challenge;
  challenge.is_proxy = true;
  challenge.challenger_host = "proxy.example";
  challenge.challenger_port = 443;
  challenge.scheme = "basic";
  challenge.realm = "Staff";
  EXPECT_EQ(Inspect(AuthInfoToScript(isolate(), challenge), "value"),
            R"({"isProxy":true,"scheme":"basic","host":"proxy.example","port":443,)"
            R"("realm":"Staff"})");
  EXPECT_EQ(RunScriptToString("typeof value.port"), "number");
  // The highest port number; squeezed through a signed 16-bit integer it would arrive as -1.
  challenge.challenger_port = 65535;
  EXPECT_EQ(Inspect(AuthInfoToScript(isolate(), challenge), "value.port"), "65535");
}

TEST_F(CertificateConverterTest, VerificationRequestObjectReleasesTheRecord) {
  v8::HandleScope scope(isolate());
  X509CertificateRef presented = Make(0, {Der(1)});
  CertificateCheckRequest request;
  request.hostname = "leaf.example";
  request.default_result = "rejected";
  request.error_code = -202;
  request.certificate = presented;
  // Null on purpose: its key must still be set, with the script null as its value.
  request.validated_certificate = nullptr;
  request.is_issued_by_known_root = true;
  // One reference is held here and one by the request. Without this starting count, the 1 after
  // the conversion would prove nothing.
  ASSERT_EQ(presented.use_count(), 2);
  // The parameter is taken by value, so moving hands the request's reference over and it goes away
  // with the parameter. Passing a copy would leave the count at 2, since the local request would
  // still hold its own.
  v8::Local<v8::Value> object = CertificateVerifyRequestToScript(isolate(), std::move(request));
  EXPECT_EQ(presented.use_count(), 1) << "the request's reference is released";
  EXPECT_EQ(Inspect(object, "Object.keys(value)"),
            R"(["hostname","certificate","validatedCertificate","isIssuedByKnownRoot",)"
            R"("verificationResult","errorCode"])");
  EXPECT_EQ(Inspect(object, R"([value.hostname, value.certificate.subjectName,
                               value.certificate.issuerCert.subjectName,
                               value.validatedCertificate, value.isIssuedByKnownRoot,
                               value.verificationResult, value.errorCode])"),
            R"(["leaf.example","leaf.example","Middle CA Org",null,true,"rejected",-202])");
}

TEST_F(CertificateConverterTest, CertificateListKeepsItsOrder) {
  v8::HandleScope scope(isolate());
  EXPECT_EQ(Inspect(CertificateListToScriptArray(isolate(), {}), "value"), "[]");
  // The order is neither by name nor by chain position, so any sorting would show. The null entry
  // keeps its place in the array, and the "c &&" keeps the script from reading a property of null.
  EXPECT_EQ(Inspect(CertificateListToScriptArray(isolate(), {Make(2), Make(0), nullptr, Make(3)}),
                    "value.map(c => c && c.subjectName)"),
            R"(["Upper CA","leaf.example",null,"Root CA"])");
}

// A real authority with an issuing intermediate, and leaves that fail verification for their own
// reasons: the verifier's results as the session's verification procedure sees them.
TEST_F(CertificateConverterTest, VerifiedChainsReachScriptAsVerificationRequests) {
  v8::HandleScope scope(isolate());
  net::testing::TestCertificateAuthority root({.common_name = "Records Root"});
  std::unique_ptr<net::testing::TestCertificateAuthority> issuing =
      root.IssueAuthority({.common_name = "Records Issuing CA"});
  net::CertVerifier verifier;
  // The root is given to the verifier only and is not among the leaf's intermediates. Its name in
  // the results therefore shows that the validated chain was completed from the trust anchor.
  ASSERT_TRUE(verifier.AddTrustAnchor(X509Certificate::CreateFromBytes(root.der())));
  // The time handed to Verify(), fixed so that the outcome does not depend on the day the test
  // runs.
  constexpr int64_t kNow = 1800000000;
  constexpr int64_t kDay = 86400;
  // The last number in each expected text is the leaf's expiry: 1800000000 + 86400 = 1800086400
  // where the leaf is still valid, and 1800000000 - 86400 = 1799913600 where it has expired.
  struct Case {
    const char* name;
    int64_t not_after;
    const char* host;
    const char* expected;
  } cases[] = {
      {"good", kNow + kDay, "site.example",
       R"([0,"net::OK","site.example","Records Issuing CA","Records Root",false,1800086400])"},
      {"expired", kNow - kDay, "site.example",
       R"([-201,"net::ERR_CERT_DATE_INVALID","site.example","Records Issuing CA","Records Root",)"
       R"(false,1799913600])"},
      {"wrong host", kNow + kDay, "other.example",
       R"([-200,"net::ERR_CERT_COMMON_NAME_INVALID","other.example","Records Issuing CA",)"
       R"("Records Root",false,1800086400])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Validity starts two days before kNow, so the expired leaf, which ends one day before kNow,
    // still has a start that precedes its end.
    const X509CertificateRef leaf = X509Certificate::CreateFromBuffer(
        net::CertificateBuffer::Create(issuing->Issue({.common_name = "site.example",
                                                       .not_before = kNow - 2 * kDay,
                                                       .not_after = c.not_after,
                                                       .dns_names = {"site.example"}})),
        {net::CertificateBuffer::Create(issuing->der())});
    net::CertVerifyResult result;
    verifier.Verify(leaf, c.host, base::Time::FromSecondsSinceUnixEpoch(kNow), &result);
    CertificateCheckRequest request;
    request.hostname = c.host;
    // The text and the number come from the same error, so they describe one outcome, such as
    // "net::OK" with 0.
    request.default_result = net::ErrorToString(result.error);
    request.error_code = result.error;
    request.certificate = leaf;
    request.validated_certificate = result.verified_cert;
    request.is_issued_by_known_root = result.is_issued_by_known_root;
    // The validated chain is followed two issuers up, one further than the presented certificate
    // reaches, and it is there in the failing rows too. An anchor added by hand does not count as
    // a known root, so that value is false in each row.
    EXPECT_EQ(Inspect(CertificateVerifyRequestToScript(isolate(), std::move(request)),
                      R"([value.errorCode, value.verificationResult, value.hostname,
                          value.validatedCertificate.issuerCert.subjectName,
                          value.validatedCertificate.issuerCert.issuerCert.subjectName,
                          value.isIssuedByKnownRoot, value.certificate.validExpiry])"),
              c.expected);
  }
}

}  // namespace
}  // namespace brindlex
