/*
 * Turns native event arguments into script values and calls the emit method of a script object
 * with them. Each typed function converts its own arguments and hands them to
 * EmitEventWithArguments, directly or through another function here, and that one puts the name
 * and event in front and makes the call. The typed functions don't check their conversions: a
 * failed one travels on as an empty handle and is replaced in that one place. Conversion is
 * finished before the first listener runs, and no state is kept between emissions.
 */
#include "src/bindings/event_emission.h"

#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "src/bindings/call_script_method.h"
#include "src/bindings/certificate_converter.h"
#include "src/bindings/file_path_converter.h"
#include "src/bindings/geometry_converter.h"
#include "src/bindings/value_converter.h"

namespace brindlex {

// Builds the argument list of the emit call: n arguments become n + 2 values. Emitting
// "will-navigate" with one text passes the name, the event and the text, and a listener receives
// (event, text). The handles for target and event must not be empty, as neither is checked here;
// EmitPreventableEvent returns early in both cases.
v8::Local<v8::Value> EmitEventWithArguments(v8::Isolate* isolate,
                                            v8::Local<v8::Object> target,
                                            std::string_view event_name,
                                            v8::Local<v8::Object> event,
                                            std::vector<v8::Local<v8::Value>> arguments) {
  v8::Local<v8::String> name = v8_helpers::StringToV8(isolate, event_name);
  // A missing name is fatal, unlike a missing argument: without it the emit method could not tell
  // which listeners to call.
  CHECK(!name.IsEmpty()) << "cannot make the event name " << event_name << " ";
  std::vector<v8::Local<v8::Value>> emit_arguments;
  emit_arguments.reserve(arguments.size() + 2);
  emit_arguments.push_back(name);
  emit_arguments.push_back(event);
  // Replacing an empty handle rather than skipping it keeps positions fixed. If the first of two
  // arguments fails, the listener gets (event, undefined, second), not the second in the place of
  // the first.
  for (v8::Local<v8::Value> argument : arguments) {
    // The engine reads every slot of a call's arguments; an empty one would crash it.
    emit_arguments.push_back(argument.IsEmpty() ? v8::Undefined(isolate).As<v8::Value>()
                                                : argument);
  }
  // Listeners have run by the time this returns, so the caller can then read their decision from
  // the event object. EmitPreventableEvent does that and ignores this result.
  return CallScriptMethod(isolate, target, kEmitMethodName, std::move(emit_arguments));
}

// The empty braces are an empty argument list, so listeners receive the event alone. Like most of
// the family, this has the leading parameters that EmitPreventableEvent expects of its function
// pointer. The template deduces the remaining ones from that pointer, so changing a parameter type
// here changes what its callers must pass.
v8::Local<v8::Value> EmitEventWithObject(v8::Isolate* isolate,
                                         v8::Local<v8::Object> target,
                                         std::string_view event_name,
                                         v8::Local<v8::Object> event) {
  return EmitEventWithArguments(isolate, target, event_name, event, {});
}

// Every int32_t fits a script number exactly. Fractions and larger values need
// EmitEventWithObjectAndNumber.
v8::Local<v8::Value> EmitEventWithObjectAndInt(v8::Isolate* isolate,
                                               v8::Local<v8::Object> target,
                                               std::string_view event_name,
                                               v8::Local<v8::Object> event,
                                               int32_t number) {
  return EmitEventWithArguments(isolate, target, event_name, event,
                                {v8_helpers::ConvertToV8(isolate, number)});
}

// The text has to stay valid until it is converted, which happens before any listener runs.
v8::Local<v8::Value> EmitEventWithObjectAndString(v8::Isolate* isolate,
                                                  v8::Local<v8::Object> target,
                                                  std::string_view event_name,
                                                  v8::Local<v8::Object> event,
                                                  std::string_view text) {
  return EmitEventWithArguments(isolate, target, event_name, event,
                                {v8_helpers::StringToV8(isolate, text)});
}

// The listener gets a real boolean, not 0 or 1, so a strict comparison with true works.
v8::Local<v8::Value> EmitEventWithObjectAndBool(v8::Isolate* isolate,
                                                v8::Local<v8::Object> target,
                                                std::string_view event_name,
                                                v8::Local<v8::Object> event,
                                                bool flag) {
  return EmitEventWithArguments(isolate, target, event_name, event,
                                {v8_helpers::ConvertToV8(isolate, flag)});
}

// The order in the braces is the order the listener sees: (event, text, flag). A text that cannot
// be converted leaves the flag in third place.
v8::Local<v8::Value> EmitEventWithObjectStringAndBool(v8::Isolate* isolate,
                                                      v8::Local<v8::Object> target,
                                                      std::string_view event_name,
                                                      v8::Local<v8::Object> event,
                                                      std::string_view text,
                                                      bool flag) {
  return EmitEventWithArguments(
      isolate, target, event_name, event,
      {v8_helpers::StringToV8(isolate, text), v8_helpers::ConvertToV8(isolate, flag)});
}

// The rectangle is read before the emission, so a listener that makes the native side change it
// does not alter what later listeners receive.
v8::Local<v8::Value> EmitEventWithObjectAndRect(v8::Isolate* isolate,
                                                v8::Local<v8::Object> target,
                                                std::string_view event_name,
                                                v8::Local<v8::Object> event,
                                                const gfx::Rect& rect) {
  return EmitEventWithArguments(isolate, target, event_name, event, {RectToScript(isolate, rect)});
}

v8::Local<v8::Value> EmitEventWithObjectRectAndDictionary(v8::Isolate* isolate,
                                                          v8::Local<v8::Object> target,
                                                          std::string_view event_name,
                                                          v8::Local<v8::Object> event,
                                                          const gfx::Rect& rect,
                                                          const base::Value::Dict& details) {
  // base::Value takes over the dictionary it is built from, and `details` is const, so a deep copy
  // is handed over and the caller's dictionary stays intact. A large dictionary pays for that copy
  // on each emission.
  return EmitEventWithArguments(
      isolate, target, event_name, event,
      {RectToScript(isolate, rect), NativeValueToScript(isolate, base::Value(details.Clone()))});
}

// The double is passed on without rounding or range checks: 0.5 arrives as 0.5, and NaN and the
// infinities arrive as themselves.
v8::Local<v8::Value> EmitEventWithObjectAndNumber(v8::Isolate* isolate,
                                                  v8::Local<v8::Object> target,
                                                  std::string_view event_name,
                                                  v8::Local<v8::Object> event,
                                                  double number) {
  return EmitEventWithArguments(isolate, target, event_name, event,
                                {v8::Number::New(isolate, number)});
}

// The two conversions fail independently: a text that is too long arrives as undefined while the
// value after it is still delivered.
v8::Local<v8::Value> EmitEventWithObjectStringAndValue(v8::Isolate* isolate,
                                                       v8::Local<v8::Object> target,
                                                       std::string_view event_name,
                                                       v8::Local<v8::Object> event,
                                                       std::string_view text,
                                                       const base::Value& value) {
  return EmitEventWithArguments(
      isolate, target, event_name, event,
      {v8_helpers::StringToV8(isolate, text), NativeValueToScript(isolate, value)});
}

// The point takes a single place after the event, not one each for x and y.
v8::Local<v8::Value> EmitEventWithObjectAndPoint(v8::Isolate* isolate,
                                                 v8::Local<v8::Object> target,
                                                 std::string_view event_name,
                                                 v8::Local<v8::Object> event,
                                                 const gfx::Point& point) {
  return EmitEventWithArguments(isolate, target, event_name, event,
                                {PointToScript(isolate, point)});
}

// Needs no clone, unlike the dictionary form, because the caller already holds a base::Value and
// it is only read.
v8::Local<v8::Value> EmitEventWithObjectAndValue(v8::Isolate* isolate,
                                                 v8::Local<v8::Object> target,
                                                 std::string_view event_name,
                                                 v8::Local<v8::Object> event,
                                                 const base::Value& value) {
  return EmitEventWithArguments(isolate, target, event_name, event,
                                {NativeValueToScript(isolate, value)});
}

// The dictionary already belongs to the script side, so there is no native tree to copy or
// convert.
v8::Local<v8::Value> EmitEventWithObjectAndDictionary(v8::Isolate* isolate,
                                                      v8::Local<v8::Object> target,
                                                      std::string_view event_name,
                                                      v8::Local<v8::Object> event,
                                                      const ScriptDictionary& dictionary) {
  return EmitEventWithArguments(isolate, target, event_name, event,
                                {v8_helpers::ConvertToV8(isolate, dictionary)});
}

// The four are counted from the listener's side: event, list, text and value. Despite their names,
// both texts are narrow strings and go through the file-path converters instead of StringToV8, so
// a change to path conversion shows up here. An empty `value` handle reaches the listener as
// undefined.
v8::Local<v8::Value> EmitEventWithFourArguments(v8::Isolate* isolate,
                                                v8::Local<v8::Object> target,
                                                std::string_view event_name,
                                                v8::Local<v8::Object> event,
                                                const std::vector<std::string>& wide_texts,
                                                std::string_view wide_text,
                                                v8::Local<v8::Value> value) {
  return EmitEventWithArguments(
      isolate, target, event_name, event,
      {FilePathListToValue(isolate, wide_texts), FilePathToValue(isolate, wide_text), value});
}

// Counting the event, listeners receive five values: (event, object, text, certificates, done).
// Nothing here runs `done` itself: it runs when a listener calls the function, which may be long
// after this has returned if the listener kept it. Whatever it is bound to must allow for that,
// and for its never being called.
v8::Local<v8::Value> EmitEventWithFiveArguments(
    v8::Isolate* isolate,
    v8::Local<v8::Object> target,
    std::string_view event_name,
    v8::Local<v8::Object> event,
    v8::Local<v8::Object> object,
    std::string_view text,
    const std::vector<net::X509CertificateRef>& certificates,
    base::OnceClosure done) {
  v8::Local<v8::Value> text_value = v8_helpers::StringToV8(isolate, text);
  // One failed certificate makes the whole list undefined. Of three certificates with a bad second
  // one, the listener sees no list rather than two entries with shifted indexes.
  v8::Local<v8::Value> certificate_list = CertificateListToScriptArray(isolate, certificates);
  // The closure can run once and cannot be copied, so it is moved into the function, which holds
  // it from here on.
  v8::Local<v8::Function> done_function = OnceCallbackToFunction(isolate, std::move(done));
  return EmitEventWithArguments(isolate, target, event_name, event,
                                {object, text_value, certificate_list, done_function});
}

namespace internal {

// The URL comes in as a script value because its native type is a template parameter of the
// calling function; the rest can then be compiled once here. Listeners receive (event, object,
// url, text, certificate, callback, flag), so the callback is the sixth parameter and the flag
// follows it.
v8::Local<v8::Value> EmitEventWithUrlValueAndVerdict(v8::Isolate* isolate,
                                                     v8::Local<v8::Object> target,
                                                     std::string_view event_name,
                                                     v8::Local<v8::Object> event,
                                                     v8::Local<v8::Object> object,
                                                     v8::Local<v8::Value> url,
                                                     std::string_view text,
                                                     const net::X509CertificateRef& certificate,
                                                     VerdictCallback verdict,
                                                     bool flag) {
  v8::Local<v8::Value> text_value = v8_helpers::StringToV8(isolate, text);
  // A null reference becomes script null, which is a real value and passes through as such.
  // Undefined in this place means that the conversion failed.
  v8::Local<v8::Value> certificate_value = CertificateToScript(isolate, certificate);
  // Ownership of the verdict moves into the function, so the native side gets its answer through a
  // listener's call and not from the value returned here.
  v8::Local<v8::Function> verdict_function = VerdictCallbackToFunction(isolate, std::move(verdict));
  return EmitEventWithArguments(isolate, target, event_name, event,
                                {object, url, text_value, certificate_value, verdict_function,
                                 v8_helpers::ConvertToV8(isolate, flag)});
}

}  // namespace internal
}  // namespace brindlex
