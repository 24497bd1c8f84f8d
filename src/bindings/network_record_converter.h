// The network service's records as scripts see them, and back: a response's headers, a
// request's headers and its upload data.
//
// Response headers to script: one property per distinct name, lower-cased, holding the array of
// that name's values in line order (properties in byte order of the names). From script: each
// own enumerable property adds one line per array element, or one line for any other value (its
// text).
// Request headers: one property per header, named as set, holding its value text.
// Upload data: an array with one object per element, each with "type" first:
//   "rawData": "bytes" (a buffer holding a copy of the bytes);
//   "file": "file" and "filePath" (the path), kUploadOffsetKey and kUploadLengthKey (numbers:
//     the whole 64-bit values, exact up to 2^53; -1 as the length of a range that reaches the
//     end of the file), kUploadModificationTimeKey (seconds since 1970, 0 for none);
//   "blob": "blobUUID" (the stream's id);
//   "stream": a chunked stream, its reader (upload_body_reader.h) under kUploadBodyKey.
// Upload body from script: an array of such objects; "rawData" takes "bytes", "file" takes
// "filePath" (required) with the optional offset (default 0), length (default: to the end) and
// modification time; other types are skipped.
//
// Resource request: kRequestMethodKey, kRequestUrlKey, "referrer" (texts), kRequestHeadersKey
// (request headers) and, only when the request carries a body, kRequestUploadDataKey (upload
// data).
// Redirect: kRedirectStatusCodeKey, "newMethod", "newUrl", kRedirectSiteForCookiesKey,
// "newReferrer", kRedirectSchemeUpgradedKey, kRedirectSignedExchangeFallbackKey.
// HTTP version: "major" and "minor". IP endpoint: "address" (without the port or brackets) and
// "family" (kIpv4FamilyName, kIpv6FamilyName, or kUnspecifiedFamilyName for neither).
// Host-resolution options from script: "queryType", kResolveSourceKey, "cacheUsage" and
// "secureDnsPolicy", each a name of its table below; a missing key or a name not in the table
// keeps the field's default. Only a value that is not an object fails, or a key whose getter
// throws (its exception stays pending).
//
// A header name that is not an HTTP token, or a name or value that holds CR, LF or NUL, fails
// the conversion from script: no text from a script can add header lines of its own. So do an
// offset or length that is not a whole number from 0 to 2^53.
//
// Conversions from script return false on a value of the wrong shape and leave the destination
// as it was. Threading: on the isolate's thread, in a handle scope with a context entered.
#ifndef SRC_BINDINGS_NETWORK_RECORD_CONVERTER_H_
#define SRC_BINDINGS_NETWORK_RECORD_CONVERTER_H_

#include <v8.h>

#include <memory>
#include <string_view>

#include "engine/content/url_loader_factory.h"
#include "engine/net/host_resolver_parameters.h"
#include "engine/net/http_headers.h"
#include "engine/net/http_version.h"
#include "engine/net/ip_endpoint.h"
#include "engine/net/redirect_info.h"
#include "engine/net/upload_data.h"
#include "src/bindings/named_value_table.h"

namespace brindlex {

// Upload data keys: offset (6 characters), length (6), modification time (16).
inline constexpr std::string_view kUploadOffsetKey = "offset";
inline constexpr std::string_view kUploadLengthKey = "length";
inline constexpr std::string_view kUploadModificationTimeKey = "modificationTime";
// The reader of a chunked stream (4 characters).
inline constexpr std::string_view kUploadBodyKey = "body";
// Element kinds: bytes (7 characters), data pipe (4), chunked data pipe (6).
inline constexpr std::string_view kUploadBytesType = "rawData";
inline constexpr std::string_view kUploadFileType = "file";
inline constexpr std::string_view kUploadDataPipeType = "blob";
inline constexpr std::string_view kUploadChunkedDataPipeType = "stream";

// Resource request keys: method (6 characters), URL (3), headers (7), upload data (10).
inline constexpr std::string_view kRequestMethodKey = "method";
inline constexpr std::string_view kRequestUrlKey = "url";
inline constexpr std::string_view kRequestHeadersKey = "headers";
inline constexpr std::string_view kRequestUploadDataKey = "uploadData";

// Redirect keys: status code (10 characters), site for cookies (17), scheme upgrade (25),
// signed-exchange fallback (32).
inline constexpr std::string_view kRedirectStatusCodeKey = "statusCode";
inline constexpr std::string_view kRedirectSiteForCookiesKey = "newSiteForCookies";
inline constexpr std::string_view kRedirectSchemeUpgradedKey = "insecureSchemeWasUpgraded";
inline constexpr std::string_view kRedirectSignedExchangeFallbackKey =
    "isSignedExchangeFallbackRedirect";

// Address families: IPv4 (4 characters), IPv6 (4), neither (6).
inline constexpr std::string_view kIpv4FamilyName = "ipv4";
inline constexpr std::string_view kIpv6FamilyName = "ipv6";
inline constexpr std::string_view kUnspecifiedFamilyName = "unspec";

// Host-resolution options: the source key (6 characters) and the four tables.
inline constexpr std::string_view kResolveSourceKey = "source";
inline constexpr auto kDnsQueryTypeNames = std::to_array<NamedValue<net::DnsQueryType>>({
    {"A", net::DnsQueryType::kA},
    {"AAAA", net::DnsQueryType::kAAAA},
});
inline constexpr auto kHostResolverSourceNames =
    std::to_array<NamedValue<net::HostResolverSource>>({
        {"any", net::HostResolverSource::kAny},
        {"dns", net::HostResolverSource::kDns},
        {"localOnly", net::HostResolverSource::kLocalOnly},
        {"mdns", net::HostResolverSource::kMulticastDns},
        {"system", net::HostResolverSource::kSystem},
    });
inline constexpr auto kResolveHostCacheUsageNames =
    std::to_array<NamedValue<net::ResolveHostCacheUsage>>({
        {"allowed", net::ResolveHostCacheUsage::kAllowed},
        {"disallowed", net::ResolveHostCacheUsage::kDisallowed},
        {"staleAllowed", net::ResolveHostCacheUsage::kStaleAllowed},
    });
inline constexpr auto kSecureDnsPolicyNames = std::to_array<NamedValue<net::SecureDnsPolicy>>({
    {"allow", net::SecureDnsPolicy::kAllow},
    {"disable", net::SecureDnsPolicy::kDisable},
});
static_assert(IsSortedByName(kDnsQueryTypeNames) && IsSortedByName(kHostResolverSourceNames) &&
              IsSortedByName(kResolveHostCacheUsageNames) && IsSortedByName(kSecureDnsPolicyNames));

// `headers` may be null: an empty object.
v8::Local<v8::Value> NetworkValueToScript(v8::Isolate* isolate,
                                          const net::HttpResponseHeaders* headers);
bool ResponseHeadersFromValue(v8::Isolate* isolate,
                              v8::Local<v8::Value> value,
                              net::HttpResponseHeaders* headers);
v8::Local<v8::Object> RequestHeadersToScript(v8::Isolate* isolate,
                                             const net::HttpRequestHeaders& headers);
bool RequestHeadersFromValue(v8::Isolate* isolate,
                             v8::Local<v8::Value> value,
                             net::HttpRequestHeaders* headers);
// A chunked stream's reader keeps `upload` alive.
v8::Local<v8::Array> UploadDataToScript(v8::Isolate* isolate,
                                        std::shared_ptr<const net::UploadData> upload);
bool UploadBodyFromValue(v8::Isolate* isolate,
                         v8::Local<v8::Value> value,
                         std::unique_ptr<net::UploadData>* upload);
// A body the engine keeps as its bytes (a page's post data): upload data of one kUploadBytesType
// element; null for an empty body.
v8::Local<v8::Value> PostDataToScript(v8::Isolate* isolate, std::string_view post_data);
// Null for no body.
v8::Local<v8::Value> HeldObjectToScript(v8::Isolate* isolate,
                                        std::shared_ptr<const net::UploadData> upload);

v8::Local<v8::Object> ResourceRequestToScript(v8::Isolate* isolate,
                                              const content::ResourceRequest& request);
v8::Local<v8::Object> RedirectInfoToScript(v8::Isolate* isolate, const net::RedirectInfo& redirect);
v8::Local<v8::Object> HttpVersionToScript(v8::Isolate* isolate, net::HttpVersion version);
v8::Local<v8::Object> IpEndpointToScript(v8::Isolate* isolate, const net::IPEndPoint& endpoint);
// `parameters` is replaced by a new record only when the value is an object.
bool ResolveHostOptionsFromValue(v8::Isolate* isolate,
                                 v8::Local<v8::Value> value,
                                 std::unique_ptr<net::ResolveHostParameters>* parameters);

}  // namespace brindlex

#endif  // SRC_BINDINGS_NETWORK_RECORD_CONVERTER_H_
