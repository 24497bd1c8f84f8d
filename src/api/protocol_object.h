// ProtocolObject: a session's script object for the schemes its script serves itself (a
// "Protocol"), over the session context's SchemeHandlerRegistry:
//
//   protocol.registerStringProtocol('app', (request, respond) => respond({data: '<p>hi</p>'}));
//   protocol.interceptBufferProtocol('https', (request, respond) => respond(Buffer.from('x')));
//   protocol.unregisterProtocol('app');
//
// Each register and intercept method takes (scheme, handler, completion?) and answers whether
// the scheme was free; the handler is called with the request record (docs/api/network-records.md)
// and a function that takes the answer once (scheme_handler_respond.h turns it into a response).
// A completion function, the form of older scripts, is called at once with null or an Error, and
// the call warns that the form is deprecated.
//
// The script side (src/lib/browser/protocol.js) adds handle(), unhandle() and
// isProtocolHandled() over these methods, for handlers that answer a Request with a Response.
//
// Ownership: the session context owns its protocol object (as user data) from the first ask to
// the context's end; the object keeps its wrapper alive while it lives (PinnedWrapper), so the
// same object answers every ask. The handlers it registers hold their functions by
// SharedScriptFunction. Threading: the main thread.
#ifndef SRC_API_PROTOCOL_OBJECT_H_
#define SRC_API_PROTOCOL_OBJECT_H_

#include <v8.h>

#include <string_view>

#include "engine/base/supports_user_data.h"
#include "engine/v8/converter.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/pinned_wrapper.h"

namespace brindlex {

class SchemeHandlerRegistry;
class SessionContext;

// The class name scripts see (8 characters).
inline constexpr std::string_view kProtocolTypeName = "Protocol";
static_assert(kProtocolTypeName.size() == 8);

// Script names of the methods, in the order of the prototype.
inline constexpr std::string_view kRegisterStringProtocolMethod = "registerStringProtocol";
inline constexpr std::string_view kRegisterBufferProtocolMethod = "registerBufferProtocol";
inline constexpr std::string_view kRegisterFileProtocolMethod = "registerFileProtocol";
inline constexpr std::string_view kRegisterHttpProtocolMethod = "registerHttpProtocol";
inline constexpr std::string_view kRegisterStreamProtocolMethod = "registerStreamProtocol";
inline constexpr std::string_view kRegisterProtocolMethod = "registerProtocol";
inline constexpr std::string_view kUnregisterProtocolMethod = "unregisterProtocol";
inline constexpr std::string_view kIsProtocolRegisteredMethod = "isProtocolRegistered";
inline constexpr std::string_view kIsProtocolHandledMethod = "isProtocolHandled";
inline constexpr std::string_view kInterceptStringProtocolMethod = "interceptStringProtocol";
inline constexpr std::string_view kInterceptBufferProtocolMethod = "interceptBufferProtocol";
inline constexpr std::string_view kInterceptFileProtocolMethod = "interceptFileProtocol";
inline constexpr std::string_view kInterceptHttpProtocolMethod = "interceptHttpProtocol";
inline constexpr std::string_view kInterceptStreamProtocolMethod = "interceptStreamProtocol";
inline constexpr std::string_view kInterceptProtocolMethod = "interceptProtocol";
inline constexpr std::string_view kUninterceptProtocolMethod = "uninterceptProtocol";
inline constexpr std::string_view kIsProtocolInterceptedMethod = "isProtocolIntercepted";

// Thrown by `new Protocol()` (34 characters).
inline constexpr std::string_view kProtocolNotConstructibleError =
    "Protocol objects cannot be created";
static_assert(kProtocolNotConstructibleError.size() == 34);

// The messages of the Errors a completion function gets, by outcome.
inline constexpr std::string_view kSchemeRegisterFailedError = "Failed to register the scheme.";
inline constexpr std::string_view kSchemeUnregisterFailedError =
    "Failed to unregister absent scheme";
inline constexpr std::string_view kSchemeInterceptFailedError = "Failed to intercept the scheme.";
inline constexpr std::string_view kSchemeUninterceptFailedError =
    "Failed to unintercept absent scheme";
inline constexpr std::string_view kSchemeUnknownResultError = "Unexpected error";
static_assert(kSchemeRegisterFailedError.size() == 30 &&
              kSchemeUnregisterFailedError.size() == 34 &&
              kSchemeInterceptFailedError.size() == 31 &&
              kSchemeUninterceptFailedError.size() == 35 && kSchemeUnknownResultError.size() == 16);

// The process warning of a call that passes a completion function.
inline constexpr std::string_view kCompletionCallbackWarning =
    "Protocol completion callbacks are deprecated; use the return value";
inline constexpr std::string_view kCompletionCallbackWarningType = "ProtocolCompletionWarning";
static_assert(kCompletionCallbackWarning.size() == 66 &&
              kCompletionCallbackWarningType.size() == 25);
// The process warning of every isProtocolHandled() call.
inline constexpr std::string_view kIsProtocolHandledWarning =
    "isProtocolHandled() is deprecated: ask isProtocolRegistered() or isProtocolIntercepted(), "
    "which both answer without a promise.";
inline constexpr std::string_view kIsProtocolHandledWarningType =
    "DeprecatedIsProtocolHandledWarning";
static_assert(kIsProtocolHandledWarning.size() == 126 &&
              kIsProtocolHandledWarningType.size() == 34);

// The schemes the engine serves itself, which isProtocolHandled() counts as handled.
inline constexpr std::string_view kEngineServedSchemes[] = {"about", "blob", "data",
                                                            "file",  "http", "https"};

class ProtocolObject : public base::SupportsUserData::Data {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kProtocolTypeName.data()};

  // The protocol object of `session`, made on the first ask.
  static ProtocolObject* ForSession(SessionContext* session);
  // The object behind a Protocol wrapper; null for any other value.
  static ProtocolObject* FromWrapper(v8::Isolate* isolate, v8::Local<v8::Value> value);
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

  explicit ProtocolObject(SessionContext* session);
  ProtocolObject(const ProtocolObject&) = delete;
  ProtocolObject& operator=(const ProtocolObject&) = delete;
  ~ProtocolObject() override;

  // The wrapper, made on the first call in `isolate` (in its current context); empty when the
  // engine cannot make it.
  v8::Local<v8::Object> GetOrCreateWrapper(v8::Isolate* isolate);

  SessionContext* session() const { return session_; }
  SchemeHandlerRegistry* registry() const;

 private:
  SessionContext* const session_;
  PinnedWrapper wrapper_{this};
};

}  // namespace brindlex

namespace v8_helpers {

// Receivers of the protocol methods: a Protocol wrapper, nothing else.
template <>
struct Converter<brindlex::ProtocolObject*> {
  static constexpr std::string_view kExpected = "a Protocol object";
  static bool FromV8(v8::Isolate* isolate,
                     v8::Local<v8::Value> value,
                     brindlex::ProtocolObject** out) {
    brindlex::ProtocolObject* object = brindlex::ProtocolObject::FromWrapper(isolate, value);
    if (!object)
      return false;
    *out = object;
    return true;
  }
};

}  // namespace v8_helpers

#endif  // SRC_API_PROTOCOL_OBJECT_H_
