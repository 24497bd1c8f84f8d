// How a script scheme handler's answer becomes the response of its request.
//
// SchemeHandlerFromFunction() makes the SchemeHandler of a script function: each request calls
// the function with the request record and a respond function. The first call of the respond
// function answers (SchemeHandlerRespond); a later call is ignored, so a handler that answers twice
// cannot break the response it gave. A function that is gone (its last reference released) lets
// the request end unanswered.
//
// SchemeHandlerRespond() reads the answer (docs/api/protocol.md):
//   - an object with kErrorCodeKey as an integer ends the request with that network error;
//   - otherwise the head: kStatusCodeKey (200), the reason phrase of the status, "mimeType"
//     ("text/html"), kCharsetKey ("utf-8") and kHeadersKey (strings, or lists of strings; other
//     values are skipped; a content-type header overrides the type and charset). A header whose
//     name is no HTTP token, or whose name or value holds CR, LF or NUL, fails the request with
//     net::ERR_INVALID_RESPONSE: no header line can be smuggled into a response;
//   - a redirect status with a location header answers the redirect (the location resolved
//     against the request's URL) and nothing else;
//   - otherwise the body by the handler's kind: a string or buffer as it stands, a file path
//     (served as a file: URL is, ranged too, with the answer's headers added), a URL fetched
//     through a session's network side (its own head is relayed), or a readable stream copied
//     chunk by chunk as it produces them (ScriptStreamLoader).
//
// A request that holds a Range header and is answered with a whole 200 body of a string, a buffer
// or a file is answered with the range (206 with Content-Range), or 416 for a range that does not
// parse or lies outside the body.
//
// Threading: the main thread, in the handler function's context.
#ifndef SRC_API_SCHEME_HANDLER_RESPOND_H_
#define SRC_API_SCHEME_HANDLER_RESPOND_H_

#include <v8.h>

#include <memory>
#include <string_view>

#include "engine/content/url_loader_factory.h"
#include "src/browser/scheme_handler_registry.h"

namespace brindlex {

class SessionContext;

// Keys of a handler's answer.
inline constexpr std::string_view kErrorCodeKey = "error";
inline constexpr std::string_view kStatusCodeKey = "statusCode";
inline constexpr std::string_view kCharsetKey = "charset";
inline constexpr std::string_view kMimeTypeKey = "mimeType";
inline constexpr std::string_view kHeadersKey = "headers";
inline constexpr std::string_view kDataKey = "data";
inline constexpr std::string_view kPathKey = "path";
inline constexpr std::string_view kUrlKey = "url";
inline constexpr std::string_view kReferrerKey = "referrer";
inline constexpr std::string_view kMethodKey = "method";
inline constexpr std::string_view kSessionKey = "session";
inline constexpr std::string_view kUploadDataKey = "uploadData";
static_assert(kErrorCodeKey.size() == 5 && kStatusCodeKey.size() == 10 && kCharsetKey.size() == 7 &&
              kHeadersKey.size() == 7 && kUrlKey.size() == 3 && kMethodKey.size() == 6 &&
              kUploadDataKey.size() == 10);

// What the stream loader calls on a readable stream of the script runtime.
inline constexpr std::string_view kStreamSubscribeMethod = "on";
inline constexpr std::string_view kStreamUnsubscribeMethod = "removeListener";
inline constexpr std::string_view kStreamReadMethod = "read";
inline constexpr std::string_view kStreamTeardownMethod = "destroy";
inline constexpr std::string_view kStreamEndEvent = "end";
inline constexpr std::string_view kStreamErrorEvent = kErrorCodeKey;
inline constexpr std::string_view kStreamReadableEvent = "readable";
static_assert(kStreamUnsubscribeMethod.size() == 14 && kStreamEndEvent.size() == 3 &&
              kStreamReadableEvent.size() == 8);

// The header every string, buffer and file answer carries, so that pages of other origins may
// read what the application serves them (27 characters).
inline constexpr std::string_view kScriptResponseOpenHeader = "Access-Control-Allow-Origin";
static_assert(kScriptResponseOpenHeader.size() == 27);

// The handler of `function` (false when it is not a function). `session` is the session whose
// protocol object registers it; it outlives its registry's handlers.
bool SchemeHandlerFromFunction(v8::Isolate* isolate,
                               v8::Local<v8::Value> function,
                               SchemeHandlerKind kind,
                               SessionContext* session,
                               SchemeHandler* out);

// Answers `request` to `client` from the script's `answer` (absent: the respond function was
// called with nothing), as the file comment says.
void SchemeHandlerRespond(v8::Isolate* isolate,
                          SchemeHandlerKind kind,
                          SessionContext* session,
                          const content::ResourceRequest& request,
                          std::unique_ptr<content::URLLoaderClient> client,
                          v8::MaybeLocal<v8::Value> answer);

}  // namespace brindlex

#endif  // SRC_API_SCHEME_HANDLER_RESPOND_H_
