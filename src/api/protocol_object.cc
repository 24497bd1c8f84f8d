/*
 * Gives script the register, intercept, remove and query methods of a session's protocol object,
 * working on that session's handler registry. Two templates cover all the adding and removing
 * methods: they take the arguments in order, call the registry, report to a completion function if
 * one was passed, and return the registry's answer. The C++ object lives in the session's user
 * data from the first ask, its wrapper is made separately on demand, and FromWrapper() leads from
 * a script value back to the object.
 */
#include "src/api/protocol_object.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/v8/arguments.h"
#include "src/api/scheme_handler_respond.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_promise.h"
#include "src/bindings/wrapped_native_object.h"
#include "src/bindings/wrapper_helpers.h"
#include "src/browser/scheme_handler_registry.h"
#include "src/browser/session_context.h"
#include "src/startup/script_runtime_utilities.h"

namespace brindlex {

namespace {

// The session context's user-data key of its protocol object.
const char kProtocolObjectKey = 0;

// What a register or remove call tells an older script's completion function.
enum class SchemeCallResult {
  kSucceeded = 0,
  kRegisterFailed = 1,
  kUnregisterFailed = 2,
  kInterceptFailed = 3,
  kUninterceptFailed = 4,
};

// Success has no message of its own: it leaves the switch and would get the unknown-result text,
// so ReportResult() asks for a message only on failure.
std::string_view ResultMessage(SchemeCallResult result) {
  switch (result) {
    case SchemeCallResult::kSucceeded:
      break;
    case SchemeCallResult::kRegisterFailed:
      return kSchemeRegisterFailedError;
    case SchemeCallResult::kUnregisterFailed:
      return kSchemeUnregisterFailedError;
    case SchemeCallResult::kInterceptFailed:
      return kSchemeInterceptFailedError;
    case SchemeCallResult::kUninterceptFailed:
      return kSchemeUninterceptFailedError;
  }
  return kSchemeUnknownResultError;
}

// Calls the completion function of an older script, when the call passed one: null for
// success, else an Error saying what failed. A value that is no function is ignored.
void ReportResult(v8::Isolate* isolate, v8_helpers::Arguments* args, SchemeCallResult result) {
  // Looks at the argument after those already consumed, so callers must first take the scheme and,
  // where there is one, the handler. Called with ('app', handler, done) this finds done; with
  // ('app', handler) there is no function and nothing is reported.
  v8::Local<v8::Value> completion = args->PeekNext();
  if (completion.IsEmpty() || !completion->IsFunction())
    return;
  // The warning depends on a completion function being passed, not on the outcome.
  EmitProcessWarningInCurrentEnvironment(std::string(kCompletionCallbackWarning),
                                         std::string(kCompletionCallbackWarningType));
  v8::Local<v8::Value> outcome = v8::Null(isolate);
  if (result != SchemeCallResult::kSucceeded)
    outcome = v8::Exception::Error(v8_helpers::StringToV8(isolate, ResultMessage(result)));
  v8::Local<v8::Function> function = completion.As<v8::Function>();
  // The registry call has already been made by now, so after a successful register the completion
  // function can ask isProtocolRegistered() and get true.
  CallScriptFunction(isolate, function, function, {outcome});
}

// On failure the exception is already thrown, so callers return at once without throwing another.
bool SchemeArgument(v8_helpers::Arguments* args, std::string* scheme) {
  if (args->GetNext(scheme))
    return true;
  args->ThrowError();
  return false;
}

// Registers (or intercepts) `scheme` with a handler of `kKind`.
template <SchemeHandlerKind kKind, bool kIntercept>
bool AddHandler(ProtocolObject* self, v8::Isolate* isolate, v8_helpers::Arguments* args) {
  std::string scheme;
  if (!SchemeArgument(args, &scheme))
    return false;
  SchemeHandler handler;
  // A bad handler throws before the registry is touched: the scheme stays as it was and no
  // completion function is called.
  if (!SchemeHandlerFromFunction(isolate, args->PeekNext(), kKind, self->session(), &handler)) {
    args->ThrowTypeError("handler must be a function");
    return false;
  }
  // Steps past the handler, which was only peeked at; without this ReportResult() would take the
  // handler for the completion function and call it.
  args->Skip();
  SchemeHandlerRegistry* registry = self->registry();
  // kIntercept is fixed at compile time and selects both the registry call and the failure code: a
  // refused scheme gives kInterceptFailed when it is true and kRegisterFailed when it is false.
  const bool added = kIntercept ? registry->RegisterInterceptHandler(scheme, kKind, handler)
                                : registry->RegisterSchemeHandler(scheme, kKind, handler);
  ReportResult(isolate, args,
               added        ? SchemeCallResult::kSucceeded
               : kIntercept ? SchemeCallResult::kInterceptFailed
                            : SchemeCallResult::kRegisterFailed);
  // A refused scheme is no exception: script gets false, with or without a completion function.
  return added;
}

// There is no handler argument here, so a completion function directly follows the scheme, as in
// ('app', done), and no Skip() is needed.
template <bool kIntercept>
bool RemoveHandler(ProtocolObject* self, v8::Isolate* isolate, v8_helpers::Arguments* args) {
  std::string scheme;
  if (!SchemeArgument(args, &scheme))
    return false;
  SchemeHandlerRegistry* registry = self->registry();
  const bool removed = kIntercept ? registry->UnregisterInterceptHandler(scheme)
                                  : registry->UnregisterSchemeHandler(scheme);
  ReportResult(isolate, args,
               removed      ? SchemeCallResult::kSucceeded
               : kIntercept ? SchemeCallResult::kUninterceptFailed
                            : SchemeCallResult::kUnregisterFailed);
  return removed;
}

bool IsRegistered(ProtocolObject* self, const std::string& scheme) {
  return self->registry()->FindSchemeHandler(scheme);
}

bool IsIntercepted(ProtocolObject* self, const std::string& scheme) {
  return self->registry()->FindInterceptHandler(scheme);
}

v8::Local<v8::Promise> IsHandled(ProtocolObject* self,
                                 v8::Isolate* isolate,
                                 const std::string& scheme) {
  EmitProcessWarningInCurrentEnvironment(std::string(kIsProtocolHandledWarning),
                                         std::string(kIsProtocolHandledWarningType));
  bool handled = IsRegistered(self, scheme) || IsIntercepted(self, scheme);
  // For "https" with no handler of the script's own, handled is false before the loop and true
  // after it; "app" would stay false. The comparison is exact, so "HTTPS" does not match this
  // list.
  for (std::string_view builtin : kEngineServedSchemes)
    handled = handled || scheme == builtin;
  ScriptPromise promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // The answer is known at once, so the promise is already resolved when script receives it.
  promise.Resolve(v8::Boolean::New(isolate, handled));
  return handle;
}

// Runs both for `new Protocol()` and for a plain call of the class; usable objects come from
// ForSession().
void ConstructProtocol(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8_helpers::Arguments(info).ThrowError(kProtocolNotConstructibleError);
}

void BuildProtocolPrototype(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> class_template) {
  using Kind = SchemeHandlerKind;
  // data() can serve as a C string because kProtocolTypeName views a whole string literal, which
  // ends in a null character. In the rows below, the second template argument must be true for the
  // intercept and unintercept names and false for the others.
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(),
                              kProtocolTypeName.data())
      .SetMethod(kRegisterStringProtocolMethod, &AddHandler<Kind::kString, false>)
      .SetMethod(kRegisterBufferProtocolMethod, &AddHandler<Kind::kBuffer, false>)
      .SetMethod(kRegisterFileProtocolMethod, &AddHandler<Kind::kFile, false>)
      .SetMethod(kRegisterHttpProtocolMethod, &AddHandler<Kind::kUrl, false>)
      .SetMethod(kRegisterStreamProtocolMethod, &AddHandler<Kind::kStream, false>)
      .SetMethod(kRegisterProtocolMethod, &AddHandler<Kind::kAny, false>)
      .SetMethod(kUnregisterProtocolMethod, &RemoveHandler<false>)
      .SetMethod(kIsProtocolRegisteredMethod, &IsRegistered)
      .SetMethod(kIsProtocolHandledMethod, &IsHandled)
      .SetMethod(kInterceptStringProtocolMethod, &AddHandler<Kind::kString, true>)
      .SetMethod(kInterceptBufferProtocolMethod, &AddHandler<Kind::kBuffer, true>)
      .SetMethod(kInterceptFileProtocolMethod, &AddHandler<Kind::kFile, true>)
      .SetMethod(kInterceptHttpProtocolMethod, &AddHandler<Kind::kUrl, true>)
      .SetMethod(kInterceptStreamProtocolMethod, &AddHandler<Kind::kStream, true>)
      .SetMethod(kInterceptProtocolMethod, &AddHandler<Kind::kAny, true>)
      .SetMethod(kUninterceptProtocolMethod, &RemoveHandler<true>)
      .SetMethod(kIsProtocolInterceptedMethod, &IsIntercepted);
}

}  // namespace

// static
ProtocolObject* ProtocolObject::ForSession(SessionContext* session) {
  // The key is the address of kProtocolObjectKey; its value plays no part. The cast holds because
  // the key is local to these functions and only a ProtocolObject is stored under it.
  if (auto* existing = static_cast<ProtocolObject*>(session->GetUserData(&kProtocolObjectKey)))
    return existing;
  auto made = std::make_unique<ProtocolObject>(session);
  // The raw pointer is taken before the move, which leaves made empty; from then on the session
  // owns the object.
  ProtocolObject* protocol = made.get();
  session->SetUserData(&kProtocolObjectKey, std::move(made));
  return protocol;
}

// static
ProtocolObject* ProtocolObject::FromWrapper(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // HasInstance() has to pass before the cast below, since a wrapper of another class would carry
  // a pointer to a different type. The receiver converter turns the null into a failed conversion.
  if (value.IsEmpty() || !value->IsObject() || !GetClassTemplate(isolate)->HasInstance(value))
    return nullptr;
  return static_cast<ProtocolObject*>(NativePointerFromWrapper(isolate, value));
}

// static
v8::Local<v8::FunctionTemplate> ProtocolObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetOrCreateClassTemplate(isolate, &kWrapperInfo, &ConstructProtocol,
                                  &BuildProtocolPrototype);
}

// The session is held as a plain pointer, which works because the session owns this object and so
// outlasts its use.
ProtocolObject::ProtocolObject(SessionContext* session) : session_(session) {}

ProtocolObject::~ProtocolObject() = default;

v8::Local<v8::Object> ProtocolObject::GetOrCreateWrapper(v8::Isolate* isolate) {
  return wrapper_.GetOrCreate(isolate, GetClassTemplate(isolate));
}

SchemeHandlerRegistry* ProtocolObject::registry() const {
  return session_->GetSchemeHandlerRegistry();
}

}  // namespace brindlex
