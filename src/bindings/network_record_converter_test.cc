/*
 * Checks the conversions between network records and script values in both directions. Records
 * going out become a script value that is compared as JSON text or probed by small scripts. Values
 * coming in are made by RunScript() and passed to a FromValue function, whose bool result and
 * output record are both checked. Input that is refused must leave the output record as it was, so
 * several cases fill that record beforehand. Each test opens a handle scope first, because the
 * local handles it makes need one.
 */
#include "src/bindings/network_record_converter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

class NetworkRecordConverterTest : public v8_helpers::testing::V8Test {
 protected:
  // Passes the value through the global `value`, which each call overwrites. JSON.stringify writes
  // string keys in the order they were added, so the expected texts pin the order of the
  // properties as well as their contents.
  std::string Json(v8::Local<v8::Value> value) {
    SetGlobal("value", value);
    return RunScriptToString("JSON.stringify(value)");
  }
};

TEST_F(NetworkRecordConverterTest, ResponseHeadersGroupNamesInLowerCase) {
  v8::HandleScope scope(isolate());
  // A null record gives an empty object, not null, so a listener can read header names from it
  // without a check.
  EXPECT_EQ(Json(NetworkValueToScript(isolate(), nullptr)), "{}");
  net::HttpResponseHeaders headers(200, "OK");
  // The two spellings of Set-Cookie must end up in one array with the values in the order added,
  // a=1 before b=2. The expected text has content-type first although it was added second, so the
  // keys do not follow the order of addition.
  ASSERT_TRUE(headers.AddHeader("Set-Cookie", "a=1"));
  ASSERT_TRUE(headers.AddHeader("content-type", "text/html"));
  ASSERT_TRUE(headers.AddHeader("set-cookie", "b=2"));
  EXPECT_EQ(Json(NetworkValueToScript(isolate(), &headers)),
            R"({"content-type":["text/html"],"set-cookie":["a=1","b=2"]})");

  net::HttpResponseHeaders from_script(200, "OK");
  // In the other direction an array becomes one line per item, the number 3 becomes the text "3",
  // and the names keep the case the script gave them.
  ASSERT_TRUE(ResponseHeadersFromValue(isolate(), RunScript("({'X-A': ['1', '2'], 'X-B': 3})"),
                                       &from_script));
  EXPECT_EQ(from_script.lines(), (std::vector<net::HttpResponseHeaders::Line>{
                                     {"X-A", "1"}, {"X-A", "2"}, {"X-B", "3"}}));
}

// Text from a script can never end a header line and add lines of its own.
TEST_F(NetworkRecordConverterTest, HeaderInjectionIsRefused) {
  v8::HandleScope scope(isolate());
  // The doubled backslashes leave the escapes for the script to decode, so the converter sees real
  // CR, LF and NUL characters. The last two entries hold no control character: a space inside a
  // name and an empty name must be refused too.
  const char* attempts[] = {
      "({'X-A': 'ok\\r\\nSet-Cookie: evil=1'})",
      "({'X-A': 'ok\\nX-B: 2'})",
      "({'X-A': 'ok\\u0000tail'})",
      "({'X-A\\r\\nX-B': 'v'})",
      "({'X A': 'v'})",
      "({'': 'v'})",
  };
  for (const char* attempt : attempts) {
    SCOPED_TRACE(attempt);
    net::HttpRequestHeaders request;
    // A header set beforehand shows that a refusal neither adds to the record nor clears it.
    ASSERT_TRUE(request.SetHeader("Accept", "*/*"));
    EXPECT_FALSE(RequestHeadersFromValue(isolate(), RunScript(attempt), &request));
    EXPECT_EQ(request.headers(), (std::vector<net::HttpRequestHeaders::Header>{{"Accept", "*/*"}}));
    net::HttpResponseHeaders response(200, "OK");
    EXPECT_FALSE(ResponseHeadersFromValue(isolate(), RunScript(attempt), &response));
    EXPECT_TRUE(response.lines().empty());
  }
  // A response header's array is read line by line; one bad line refuses them all.
  net::HttpResponseHeaders response(200, "OK");
  // The good item comes first on purpose: were lines added while the array is still being read,
  // 'fine' would be left in the record after the refusal.
  EXPECT_FALSE(ResponseHeadersFromValue(isolate(), RunScript("({'X-A': ['fine', 'bad\\r\\n']})"),
                                        &response));
  EXPECT_TRUE(response.lines().empty());

  // The engine's own records refuse them as well.
  net::HttpRequestHeaders request;
  EXPECT_FALSE(request.SetHeader("X-A", "a\r\nb"));
  // A colon ends the name in a header line, so a name that contains one would be read back as a
  // different header.
  EXPECT_FALSE(request.SetHeader("X:A", "a"));
  EXPECT_TRUE(request.empty());
}

TEST_F(NetworkRecordConverterTest, RequestHeadersRoundTrip) {
  v8::HandleScope scope(isolate());
  net::HttpRequestHeaders headers;
  // The value 'y' replaces 'x' but the first spelling, User-Agent, stays. The number under N is
  // left out without making the call fail, unlike in response headers, where a number becomes
  // text.
  ASSERT_TRUE(RequestHeadersFromValue(
      isolate(), RunScript("({'User-Agent': 'x', 'Accept': 'a', 'user-agent': 'y', 'N': 5})"),
      &headers));
  // Entries come in name order; one of the same name in another case replaces the earlier one,
  // and values that are not texts are skipped.
  EXPECT_EQ(Json(RequestHeadersToScript(isolate(), headers)), R"({"Accept":"a","User-Agent":"y"})");
}

TEST_F(NetworkRecordConverterTest, RequestHeaderNamesBecomeOwnProperties) {
  v8::HandleScope scope(isolate());
  // A setter on Object.prototype catches any plain assignment of X-Trap, and assigning a text to
  // __proto__ would be silently ignored. Both headers survive only if the converter defines own
  // properties instead of assigning them.
  RunScript(R"(
      globalThis.trapped = [];
      Object.defineProperty(Object.prototype, 'X-Trap',
                            {set(value) { trapped.push(value); }, configurable: true});
  )");
  net::HttpRequestHeaders headers;
  ASSERT_TRUE(headers.SetHeader("__proto__", "p"));
  ASSERT_TRUE(headers.SetHeader("X-Trap", "t"));
  content::ResourceRequest request;
  // The resource request keeps its headers in its own list, so the same two names are checked
  // there as well.
  request.headers = {{"__proto__", "p"}, {"X-Trap", "t"}};
  SetGlobal("headers", RequestHeadersToScript(isolate(), headers));
  SetGlobal("request", ResourceRequestToScript(isolate(), request));
  for (const char* object : {"headers", "request.headers"}) {
    SCOPED_TRACE(object);
    // Object.entries lists only own enumerable properties, so an inherited X-Trap would not count.
    // Sorting makes the result independent of the order of insertion; "X" sorts before "_".
    EXPECT_EQ(RunScriptToString(std::string("JSON.stringify([Object.getPrototypeOf(") + object +
                                ") === Object.prototype, Object.entries(" + object + ").sort()])"),
              R"([true,[["X-Trap","t"],["__proto__","p"]]])");
  }
  EXPECT_EQ(RunScriptToString("trapped.length"), "0");
  // The delete works because the accessor was defined as configurable.
  RunScript("delete Object.prototype['X-Trap']");
}

TEST_F(NetworkRecordConverterTest, UploadRangesKeepTheirWholeValue) {
  v8::HandleScope scope(isolate());
  // The value is 5368709120, above the 32-bit limit of 4294967295; cut to 32 bits it would become
  // 1073741824. The ull suffix makes the shift itself happen in 64 bits.
  constexpr uint64_t kFiveGiB = 5ull << 30;
  auto upload = std::make_shared<net::UploadData>();
  upload->AppendBytes({'h', 'i'});
  upload->AppendFileRange(base::FilePath("/data/big.bin"), kFiveGiB, kFiveGiB + 1, base::Time());
  // A range up to the end of the file has no length to show, so the script sees -1 for it.
  upload->AppendFileRange(base::FilePath("/data/all.bin"), 0, net::UploadElement::kToEndOfFile,
                          base::Time::FromSecondsSinceUnixEpoch(1000));
  upload->AppendStream(net::UploadElement::Kind::kDataPipe, "uuid-1");
  SetGlobal("upload", UploadDataToScript(isolate(), upload));
  EXPECT_EQ(RunScriptToString("upload.map(e => e.type).join()"), "rawData,file,file,blob");
  EXPECT_EQ(RunScriptToString("String.fromCharCode(...upload[0].bytes)"), "hi");
  EXPECT_EQ(RunScriptToString("[upload[1].offset, upload[1].length].join()"),
            "5368709120,5368709121");
  EXPECT_EQ(RunScriptToString("[upload[2].length, upload[2].modificationTime].join()"), "-1,1000");
  EXPECT_EQ(RunScriptToString("upload[3].blobUUID"), "uuid-1");

  std::unique_ptr<net::UploadData> body;
  // The element of unknown type is skipped and does not fail the call, which leaves two elements.
  // The file element gives no length and no modificationTime, and these become the end-of-file
  // mark and a null time.
  ASSERT_TRUE(UploadBodyFromValue(
      isolate(),
      RunScript("[{type: 'rawData', bytes: new Uint8Array([1, 2])},"
                " {type: 'file', filePath: '/data/big.bin', offset: 5368709120},"
                " {type: 'other'}]"),
      &body));
  ASSERT_EQ(body->elements().size(), 2u);
  EXPECT_EQ(body->elements()[0].bytes, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(body->elements()[1].offset, kFiveGiB);
  EXPECT_EQ(body->elements()[1].length, net::UploadElement::kToEndOfFile);
  EXPECT_TRUE(body->elements()[1].expected_modification_time.is_null());

  // A modification time beyond the range of times stops at its end, on its own side of 1970.
  ASSERT_TRUE(
      UploadBodyFromValue(isolate(),
                          RunScript("[{type: 'file', filePath: '/a', modificationTime: 1.5},"
                                    " {type: 'file', filePath: '/b', modificationTime: 1e300},"
                                    " {type: 'file', filePath: '/c', modificationTime: -1e300}]"),
                          &body));
  // The body still held the two elements from the call before, so a count of 3 shows that a
  // successful call replaces the old body and does not append to it.
  ASSERT_EQ(body->elements().size(), 3u);
  EXPECT_EQ(body->elements()[0].expected_modification_time.InSecondsFSinceUnixEpoch(), 1.5);
  EXPECT_GT(body->elements()[1].expected_modification_time.InSecondsFSinceUnixEpoch(), 9e12);
  EXPECT_LT(body->elements()[2].expected_modification_time.InSecondsFSinceUnixEpoch(), -9e12);

  // These cover a negative and a fractional number, a missing path, missing bytes, an item that is
  // not an object and a value that is not an array. 2 ** 60 is a whole number, but it lies beyond
  // 2 ** 53, up to which a script number can hold every integer exactly.
  for (const char* bad : {"[{type: 'file', filePath: '/x', offset: -1}]",
                          "[{type: 'file', filePath: '/x', length: 1.5}]",
                          "[{type: 'file', filePath: '/x', offset: 2 ** 60}]", "[{type: 'file'}]",
                          "[{type: 'rawData'}]", "[1]", "({})"}) {
    SCOPED_TRACE(bad);
    std::unique_ptr<net::UploadData> kept = std::make_unique<net::UploadData>();
    // Comparing the pointer shows that the caller keeps the very same object, not an equal one
    // made anew.
    net::UploadData* before = kept.get();
    EXPECT_FALSE(UploadBodyFromValue(isolate(), RunScript(bad), &kept));
    EXPECT_EQ(kept.get(), before);
  }
}

TEST_F(NetworkRecordConverterTest, ResourceRequestCarriesItsBodyOnlyWhenItHasOne) {
  v8::HandleScope scope(isolate());
  content::ResourceRequest request;
  request.url = url::Url("https://example.com/a?b");
  request.referrer = url::Url("https://example.com/");
  request.headers = {{"Accept", "*/*"}, {"X-Id", "7"}};
  EXPECT_EQ(Json(ResourceRequestToScript(isolate(), request)),
            R"({"method":"GET","url":"https://example.com/a?b","referrer":"https://example.com/",)"
            R"("headers":{"Accept":"*/*","X-Id":"7"}})");

  request.method = "POST";
  request.body = "k=v";
  // An empty URL still yields the referrer key, with an empty text. Only uploadData comes and goes
  // with the body.
  request.referrer = url::Url();
  SetGlobal("request", ResourceRequestToScript(isolate(), request));
  EXPECT_EQ(RunScriptToString("Object.keys(request).join()"),
            "method,url,referrer,headers,uploadData");
  EXPECT_EQ(RunScriptToString("request.referrer"), "");
  EXPECT_EQ(RunScriptToString("request.uploadData.length + ' ' + request.uploadData[0].type + ' ' +"
                              " String.fromCharCode(...request.uploadData[0].bytes)"),
            "1 rawData k=v");

  // A held object that is null becomes script null, unlike null response headers, which become an
  // empty object.
  EXPECT_TRUE(HeldObjectToScript(isolate(), nullptr)->IsNull());
  auto upload = std::make_shared<net::UploadData>();
  upload->AppendBytes({'x'});
  SetGlobal("held", HeldObjectToScript(isolate(), upload));
  EXPECT_EQ(RunScriptToString("held[0].type"), "rawData");
}

TEST_F(NetworkRecordConverterTest, RedirectAndVersionKeepTheirOrder) {
  v8::HandleScope scope(isolate());
  net::RedirectInfo redirect;
  redirect.status_code = 307;
  redirect.new_method = "POST";
  redirect.new_url = url::Url("https://b.test/next");
  redirect.new_site_for_cookies = url::Url("https://b.test/");
  redirect.new_referrer = "https://a.test/";
  redirect.insecure_scheme_was_upgraded = true;
  EXPECT_EQ(Json(RedirectInfoToScript(isolate(), redirect)),
            R"({"statusCode":307,"newMethod":"POST","newUrl":"https://b.test/next",)"
            R"("newSiteForCookies":"https://b.test/","newReferrer":"https://a.test/",)"
            R"("insecureSchemeWasUpgraded":true,"isSignedExchangeFallbackRedirect":false})");

  // The two halves of the one 32-bit value, the high half as a whole number too.
  EXPECT_EQ(Json(HttpVersionToScript(isolate(), net::HttpVersion(1, 1))),
            R"({"major":1,"minor":1})");
  // With 0xffff in the high half the top bit of the 32-bit value is set. A signed reading shifted
  // down would give -1 where 65535 is expected.
  EXPECT_EQ(Json(HttpVersionToScript(isolate(), net::HttpVersion(0xffff, 0))),
            R"({"major":65535,"minor":0})");
}

TEST_F(NetworkRecordConverterTest, IpEndpointNamesItsFamily) {
  v8::HandleScope scope(isolate());
  // The JSON shows the address in its canonical form: the run of zeros in the second case shrinks
  // to "::". An IPv4-mapped address keeps the family ipv6.
  struct Case {
    const char* address;
    const char* json;
  } cases[] = {
      {"192.0.2.7", R"({"address":"192.0.2.7","family":"ipv4"})"},
      {"2001:db8:0:0:0:0:0:1", R"({"address":"2001:db8::1","family":"ipv6"})"},
      {"::ffff:192.0.2.7", R"({"address":"::ffff:192.0.2.7","family":"ipv6"})"},
      {"", R"({"address":"","family":"unspec"})"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.address);
    net::IPAddress address;
    // The empty text is not parsed; it stands for a default-constructed address, whose family is
    // unspec.
    if (*test.address) {
      ASSERT_TRUE(net::IPAddress::FromText(test.address, &address));
    }
    // The port never shows.
    EXPECT_EQ(Json(IpEndpointToScript(isolate(), net::IPEndPoint(address, 443))), test.json);
  }
  net::IPAddress untouched;
  EXPECT_FALSE(net::IPAddress::FromText("[::1]", &untouched));
  // The length of 8 takes in the NUL after the seven characters of the address. A parser that
  // stopped at the NUL would wrongly accept this text.
  EXPECT_FALSE(net::IPAddress::FromText(std::string_view("1.2.3.4\0", 8), &untouched));
  EXPECT_TRUE(untouched.bytes().empty());
}

TEST_F(NetworkRecordConverterTest, ResolveHostOptionsKeepDefaultsForUnknownNames) {
  v8::HandleScope scope(isolate());
  using net::DnsQueryType;
  using net::HostResolverSource;
  using net::ResolveHostCacheUsage;
  using net::SecureDnsPolicy;
  struct Case {
    const char* script;
    net::ResolveHostParameters expected;
  } cases[] = {
      {"({})", {}},
      {"({queryType: 'AAAA', source: 'localOnly', cacheUsage: 'staleAllowed',"
       " secureDnsPolicy: 'disable'})",
       {DnsQueryType::kAAAA, HostResolverSource::kLocalOnly, ResolveHostCacheUsage::kStaleAllowed,
        SecureDnsPolicy::kDisable}},
      // Names are exact: another case, another type or an unknown name keeps the default.
      {"({queryType: 'aaaa', source: 'mdns', cacheUsage: 'sometimes', secureDnsPolicy: 1})",
       {DnsQueryType::kUnspecified, HostResolverSource::kMulticastDns,
        ResolveHostCacheUsage::kAllowed, SecureDnsPolicy::kAllow}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    // The pointer starts out null, so a successful call has to create the record itself.
    std::unique_ptr<net::ResolveHostParameters> parameters;
    ASSERT_TRUE(ResolveHostOptionsFromValue(isolate(), RunScript(test.script), &parameters));
    ASSERT_TRUE(parameters);
    EXPECT_EQ(*parameters, test.expected);
  }

  // Not an object, or a getter that throws: false, and the record given stays.
  for (const char* bad :
       {"undefined", "null", "'A'", "42", "({get queryType() { throw new Error('no'); }})"}) {
    SCOPED_TRACE(bad);
    auto kept = std::make_unique<net::ResolveHostParameters>();
    // The source set here marks the record, so that the check after the failed call can tell
    // whether it was touched.
    kept->source = HostResolverSource::kDns;
    // The getter throws while the converter reads the property, after RunScript() has returned, so
    // the TryCatch has to be open around the conversion.
    v8::TryCatch try_catch(isolate());
    EXPECT_FALSE(ResolveHostOptionsFromValue(isolate(), RunScript(bad), &kept));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->source, HostResolverSource::kDns);
  }
}

}  // namespace
}  // namespace brindlex
