// The script-visible names of a session's web-request object (docs/api/web-request.md): its
// class, its eight listener setters, the keys of the details its listeners get and of the answers
// they give, the resource-type names, and its error messages.
#ifndef SRC_API_WEB_REQUEST_NAMES_H_
#define SRC_API_WEB_REQUEST_NAMES_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/extensions/request_info_record.h"
#include "src/bindings/named_value_table.h"

namespace brindlex {

inline constexpr char kWebRequestTypeName[] = "WebRequest";
static_assert(std::string_view(kWebRequestTypeName).size() == 10);

// The session's property that holds the object.
inline constexpr std::string_view kWebRequestProperty = "webRequest";

// The setters, one per stage: three whose listeners answer, five that only hear.
inline constexpr std::string_view kOnBeforeRequestMethod = "onBeforeRequest";
inline constexpr std::string_view kOnBeforeSendHeadersMethod = "onBeforeSendHeaders";
inline constexpr std::string_view kOnHeadersReceivedMethod = "onHeadersReceived";
inline constexpr std::string_view kOnSendHeadersMethod = "onSendHeaders";
inline constexpr std::string_view kOnBeforeRedirectMethod = "onBeforeRedirect";
inline constexpr std::string_view kOnResponseStartedMethod = "onResponseStarted";
inline constexpr std::string_view kOnErrorOccurredMethod = "onErrorOccurred";
inline constexpr std::string_view kOnCompletedMethod = "onCompleted";

// A listener filter's keys.
inline constexpr std::string_view kFilterUrlsKey = "urls";
inline constexpr std::string_view kFilterTypesKey = "types";

// The details keys, in the order a listener sees them.
inline constexpr std::string_view kDetailsIdKey = "id";
inline constexpr std::string_view kDetailsUrlKey = "url";
inline constexpr std::string_view kDetailsMethodKey = "method";
inline constexpr std::string_view kDetailsTimestampKey = "timestamp";
inline constexpr std::string_view kDetailsResourceTypeKey = "resourceType";
inline constexpr std::string_view kDetailsIpKey = "ip";
inline constexpr std::string_view kDetailsFromCacheKey = "fromCache";
inline constexpr std::string_view kDetailsStatusLineKey = "statusLine";
inline constexpr std::string_view kDetailsStatusCodeKey = "statusCode";
inline constexpr std::string_view kDetailsResponseHeadersKey = "responseHeaders";
inline constexpr std::string_view kDetailsFrameKey = "frame";
inline constexpr std::string_view kDetailsContentsKey = "webContents";
inline constexpr std::string_view kDetailsContentsIdKey = "webContentsId";
inline constexpr std::string_view kDetailsReferrerKey = "referrer";
inline constexpr std::string_view kDetailsUploadDataKey = "uploadData";
inline constexpr std::string_view kDetailsRequestHeadersKey = "requestHeaders";
inline constexpr std::string_view kDetailsRedirectUrlKey = "redirectURL";
inline constexpr std::string_view kDetailsErrorKey = "error";
static_assert(kDetailsTimestampKey.size() == 9 && kDetailsResourceTypeKey.size() == 12 &&
              kDetailsFromCacheKey.size() == 9 && kDetailsStatusLineKey.size() == 10 &&
              kDetailsStatusCodeKey.size() == 10 && kDetailsResponseHeadersKey.size() == 15 &&
              kDetailsContentsKey.size() == 11 && kDetailsContentsIdKey.size() == 13 &&
              kDetailsUploadDataKey.size() == 10 && kDetailsRequestHeadersKey.size() == 14 &&
              kDetailsRedirectUrlKey.size() == 11 && kDetailsErrorKey.size() == 5);

// An answer's keys: the cancel flag (6 characters), and what each answering stage reads.
inline constexpr std::string_view kAnswerCancelKey = "cancel";
static_assert(kAnswerCancelKey.size() == 6);
inline constexpr std::string_view kAnswerRedirectUrlKey = kDetailsRedirectUrlKey;
inline constexpr std::string_view kAnswerRequestHeadersKey = kDetailsRequestHeadersKey;
inline constexpr std::string_view kAnswerResponseHeadersKey = kDetailsResponseHeadersKey;
inline constexpr std::string_view kAnswerStatusLineKey = kDetailsStatusLineKey;

// ResourceTypeNameTable: the names a filter's types and a request's details use.
using extensions::WebRequestResourceType;
inline constexpr auto kResourceTypeNames = std::to_array<NamedValue<WebRequestResourceType>>({
    {"cspReport", WebRequestResourceType::kCspReport},
    {"font", WebRequestResourceType::kFont},
    {"image", WebRequestResourceType::kImage},
    {"mainFrame", WebRequestResourceType::kMainFrame},
    {"media", WebRequestResourceType::kMedia},
    {"object", WebRequestResourceType::kObject},
    {"ping", WebRequestResourceType::kPing},
    {"script", WebRequestResourceType::kScript},
    {"stylesheet", WebRequestResourceType::kStylesheet},
    {"subFrame", WebRequestResourceType::kSubFrame},
    {"webSocket", WebRequestResourceType::kWebSocket},
    {"xhr", WebRequestResourceType::kXhr},
});
static_assert(IsSortedByName(kResourceTypeNames) && kResourceTypeNames.size() == 12);
// The name of a request of any other type.
inline constexpr std::string_view kOtherResourceTypeName = "other";

// Errors thrown by the setters.
inline constexpr std::string_view kFilterUrlsError =
    "The filter's urls must be an array of strings";
static_assert(kFilterUrlsError.size() == 45);
inline constexpr std::string_view kListenerArgumentError = "Expected a listener or null.";
static_assert(kListenerArgumentError.size() == 28);
// Followed by the pattern, ": " and why it does not parse.
inline constexpr std::string_view kInvalidUrlPatternError = "Invalid url pattern ";
static_assert(kInvalidUrlPatternError.size() == 20);
// Followed by the name.
inline constexpr std::string_view kUnknownResourceTypeError = "Unknown type ";
static_assert(kUnknownResourceTypeError.size() == 13);

// Errors thrown by an answer function whose answer cannot be applied (the request goes on as it
// was). Followed by the URL.
inline constexpr std::string_view kRedirectUrlError =
    "A redirect must go to an http: or https: URL: ";
inline constexpr std::string_view kRequestHeadersError =
    "requestHeaders must map header names (tokens) to values without CR, LF or NUL";
inline constexpr std::string_view kResponseHeadersError =
    "responseHeaders must map header names (tokens) to values without CR, LF or NUL";
inline constexpr std::string_view kStatusLineError =
    "statusLine must read \"HTTP/<version> <code> <reason>\" without CR, LF or NUL";

}  // namespace brindlex

#endif  // SRC_API_WEB_REQUEST_NAMES_H_
