// Emitting named events on the script wrappers of native objects.
//
//   // The convention of every emitting object: a fresh event object, one emission, and whether a
//   // listener called preventDefault() on it.
//   bool prevented = EmitPreventableEvent(isolate, GetWrapper(), "will-navigate",
//                                         &EmitEventWithObjectAndString, url.href());
//   if (!prevented)
//     ApplyDefault();
//
// An emission calls the wrapper's inherited emit method (kEmitMethodName, from the script layer's
// event-emitter prototype; see event_emitter.h) through CallScriptMethod with the arguments
//   event name, event object, then the operation's own arguments in its order,
// so listeners are called as listener(event, ...arguments). Every operation answers what
// CallScriptMethod does: the emit method's result, or the engine's false value when it threw (a
// listener that throws does not stop the emitting code, which reads the event object as usual).
//
// An argument that cannot be made into a script value (a text longer than the engine allows, a
// list with such an element) is passed as undefined: the emission still takes place, and the
// listener sees that the value is missing.
//
// Two emissions hand listeners a native callback as a one-time function (one_shot_function.h):
// EmitEventWithFiveArguments a completion (OnceCallbackToFunction) after a list of certificates,
// and EmitEventWithCallbackArguments a verdict function (VerdictCallbackToFunction) after a
// certificate. Their listeners answer at most once: a second call of the function throws and
// runs nothing. Certificates become objects through certificate_converter.h.
//
// Threading: on the isolate's thread, in a handle scope with a context entered; the emit method
// and its listeners run synchronously inside the call.
#ifndef SRC_BINDINGS_EVENT_EMISSION_H_
#define SRC_BINDINGS_EVENT_EMISSION_H_

#include <v8.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/values.h"
#include "engine/net/x509_certificate.h"
#include "engine/ui/geometry.h"
#include "src/bindings/one_shot_function.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_event.h"
#include "src/bindings/url_converter.h"

namespace brindlex {

// The method of the event-emitter prototype that every emission calls.
inline constexpr std::string_view kEmitMethodName = "emit";
static_assert(kEmitMethodName.size() == 4);

// Emits `event_name` on `target` with `event` (the wrapper of a ScriptEventObject) followed by
// `arguments`. The family below is this with the arguments converted.
v8::Local<v8::Value> EmitEventWithArguments(v8::Isolate* isolate,
                                            v8::Local<v8::Object> target,
                                            std::string_view event_name,
                                            v8::Local<v8::Object> event,
                                            std::vector<v8::Local<v8::Value>> arguments);

v8::Local<v8::Value> EmitEventWithObject(v8::Isolate* isolate,
                                         v8::Local<v8::Object> target,
                                         std::string_view event_name,
                                         v8::Local<v8::Object> event);

// The integer as a script number.
v8::Local<v8::Value> EmitEventWithObjectAndInt(v8::Isolate* isolate,
                                               v8::Local<v8::Object> target,
                                               std::string_view event_name,
                                               v8::Local<v8::Object> event,
                                               int32_t number);

// The UTF-8 text as a script string.
v8::Local<v8::Value> EmitEventWithObjectAndString(v8::Isolate* isolate,
                                                  v8::Local<v8::Object> target,
                                                  std::string_view event_name,
                                                  v8::Local<v8::Object> event,
                                                  std::string_view text);

v8::Local<v8::Value> EmitEventWithObjectAndBool(v8::Isolate* isolate,
                                                v8::Local<v8::Object> target,
                                                std::string_view event_name,
                                                v8::Local<v8::Object> event,
                                                bool flag);

// The UTF-8 text as a script string, then the flag.
v8::Local<v8::Value> EmitEventWithObjectStringAndBool(v8::Isolate* isolate,
                                                      v8::Local<v8::Object> target,
                                                      std::string_view event_name,
                                                      v8::Local<v8::Object> event,
                                                      std::string_view text,
                                                      bool flag);

// The native generic value of any kind, as NativeValueToScript makes it.
v8::Local<v8::Value> EmitEventWithObjectAndValue(v8::Isolate* isolate,
                                                 v8::Local<v8::Object> target,
                                                 std::string_view event_name,
                                                 v8::Local<v8::Object> event,
                                                 const base::Value& value);

// The dictionary's object (undefined for a dictionary without one).
v8::Local<v8::Value> EmitEventWithObjectAndDictionary(v8::Isolate* isolate,
                                                      v8::Local<v8::Object> target,
                                                      std::string_view event_name,
                                                      v8::Local<v8::Object> event,
                                                      const ScriptDictionary& dictionary);

// The rectangle in the binding layer's rectangle form (geometry_converter.h).
v8::Local<v8::Value> EmitEventWithObjectAndRect(v8::Isolate* isolate,
                                                v8::Local<v8::Object> target,
                                                std::string_view event_name,
                                                v8::Local<v8::Object> event,
                                                const gfx::Rect& rect);

// The rectangle, then the native dictionary as a script object.
v8::Local<v8::Value> EmitEventWithObjectRectAndDictionary(v8::Isolate* isolate,
                                                          v8::Local<v8::Object> target,
                                                          std::string_view event_name,
                                                          v8::Local<v8::Object> event,
                                                          const gfx::Rect& rect,
                                                          const base::Value::Dict& details);

// The number as a script number.
v8::Local<v8::Value> EmitEventWithObjectAndNumber(v8::Isolate* isolate,
                                                  v8::Local<v8::Object> target,
                                                  std::string_view event_name,
                                                  v8::Local<v8::Object> event,
                                                  double number);

// The text as a script string, then the native value as NativeValueToScript makes it.
v8::Local<v8::Value> EmitEventWithObjectStringAndValue(v8::Isolate* isolate,
                                                       v8::Local<v8::Object> target,
                                                       std::string_view event_name,
                                                       v8::Local<v8::Object> event,
                                                       std::string_view text,
                                                       const base::Value& value);

// The point in the binding layer's point form.
v8::Local<v8::Value> EmitEventWithObjectAndPoint(v8::Isolate* isolate,
                                                 v8::Local<v8::Object> target,
                                                 std::string_view event_name,
                                                 v8::Local<v8::Object> event,
                                                 const gfx::Point& point);

// The wide texts as an array of strings in their order, the wide text as a string, and `value`
// as is.
v8::Local<v8::Value> EmitEventWithFourArguments(v8::Isolate* isolate,
                                                v8::Local<v8::Object> target,
                                                std::string_view event_name,
                                                v8::Local<v8::Object> event,
                                                const std::vector<std::string>& wide_texts,
                                                std::string_view wide_text,
                                                v8::Local<v8::Value> value);

// `object` as is, the text, the certificates as an array of certificate objects in the list's
// order (undefined when one of them cannot be made into a value), and `done` as a one-shot
// function that runs it on its first call, whatever its arguments.
v8::Local<v8::Value> EmitEventWithFiveArguments(
    v8::Isolate* isolate,
    v8::Local<v8::Object> target,
    std::string_view event_name,
    v8::Local<v8::Object> event,
    v8::Local<v8::Object> object,
    std::string_view text,
    const std::vector<net::X509CertificateRef>& certificates,
    base::OnceClosure done);

namespace internal {

// EmitEventWithCallbackArguments once its URL is a script value.
v8::Local<v8::Value> EmitEventWithUrlValueAndVerdict(v8::Isolate* isolate,
                                                     v8::Local<v8::Object> target,
                                                     std::string_view event_name,
                                                     v8::Local<v8::Object> event,
                                                     v8::Local<v8::Object> object,
                                                     v8::Local<v8::Value> url,
                                                     std::string_view text,
                                                     const net::X509CertificateRef& certificate,
                                                     VerdictCallback verdict,
                                                     bool flag);

}  // namespace internal

// `object` as is, the URL's text, the text, the certificate as a certificate object (null for a
// null reference), `verdict` as a verdict function (callback(true) hands it kTrueVerdict,
// callback(false) kFalseVerdict; called without an argument it throws and drops `verdict`), and
// the flag as a boolean.
template <ParsedUrl Url>
v8::Local<v8::Value> EmitEventWithCallbackArguments(v8::Isolate* isolate,
                                                    v8::Local<v8::Object> target,
                                                    std::string_view event_name,
                                                    v8::Local<v8::Object> event,
                                                    v8::Local<v8::Object> object,
                                                    const Url& url,
                                                    std::string_view text,
                                                    const net::X509CertificateRef& certificate,
                                                    VerdictCallback verdict,
                                                    bool flag) {
  return internal::EmitEventWithUrlValueAndVerdict(isolate, target, event_name, event, object,
                                                   UrlToValue(isolate, url), text, certificate,
                                                   std::move(verdict), flag);
}

// The emission convention: in a handle scope of its own, makes a ScriptEvent, emits through
// `emit` (one of the operations above) with `arguments`, and answers whether a listener
// prevented the default. When `wrapper` is empty (the object has no wrapper, or lost it) nothing
// is emitted and nothing was prevented; the same when no event object can be made.
template <typename... Arguments>
bool EmitPreventableEvent(v8::Isolate* isolate,
                          v8::Local<v8::Object> wrapper,
                          std::string_view event_name,
                          v8::Local<v8::Value> (*emit)(v8::Isolate*,
                                                       v8::Local<v8::Object>,
                                                       std::string_view,
                                                       v8::Local<v8::Object>,
                                                       Arguments...),
                          std::type_identity_t<Arguments>... arguments) {
  if (wrapper.IsEmpty())
    return false;
  v8::HandleScope handle_scope(isolate);
  ScriptEvent event = CreateScriptEvent(isolate);
  if (event.IsEmpty())
    return false;
  emit(isolate, wrapper, event_name, event.wrapper, std::forward<Arguments>(arguments)...);
  // The local wrapper handle keeps the event alive until here.
  return event.native->default_prevented();
}

}  // namespace brindlex

#endif  // SRC_BINDINGS_EVENT_EMISSION_H_
