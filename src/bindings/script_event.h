// ScriptEventObject: the event object handed to the listeners of a native object's events, which
// a listener marks to stop the native side's default action.
//
//   ScriptEvent event = CreateScriptEvent(isolate);
//   if (event.IsEmpty()) return false;
//   CallScriptMethod(isolate, wrapper, "emit", {name, event.wrapper});
//   return event.native->default_prevented();    // the native pointer is used for this only
//
// Scripts see an object of class kScriptEventTypeName with a method kPreventDefaultMethodName,
// which sets the flag, and a read-only property kDefaultPreventedPropertyName, which reads it.
// Both throw the wrong-receiver error naming the class when called on another object. Scripts
// can make events of their own through the class's constructor (ScriptEventConstructor()).
//
// Ownership: the event is owned by its wrapper (a v8_helpers::Wrappable) and deleted when the
// wrapper is collected. Code that emits keeps the wrapper in a local handle for the emission, which
// keeps the native object alive; it must not keep the native pointer beyond that.
//
// Threading: on the isolate's thread, inside a handle scope and an entered context.
#ifndef SRC_BINDINGS_SCRIPT_EVENT_H_
#define SRC_BINDINGS_SCRIPT_EVENT_H_

#include <v8.h>

#include <string_view>

#include "engine/v8/wrappable.h"
#include "engine/v8/wrapper_info.h"

namespace brindlex {

inline constexpr char kScriptEventTypeName[] = "Event";
static_assert(sizeof(kScriptEventTypeName) - 1 == 5);
inline constexpr std::string_view kPreventDefaultMethodName = "preventDefault";
inline constexpr std::string_view kDefaultPreventedPropertyName = "defaultPrevented";

class ScriptEventObject : public v8_helpers::Wrappable<ScriptEventObject> {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kScriptEventTypeName};

  ScriptEventObject();

  void PreventDefault() { default_prevented_ = true; }
  bool default_prevented() const { return default_prevented_; }

 private:
  ~ScriptEventObject() override;

  // v8_helpers::WrappableBase:
  void BuildClassTemplate(v8::Isolate* isolate,
                          v8::Local<v8::FunctionTemplate> class_template) override;

  bool default_prevented_ = false;
};

// A new event: its wrapper and its native object, both empty when no wrapper can be made.
struct ScriptEvent {
  bool IsEmpty() const { return wrapper.IsEmpty(); }

  v8::Local<v8::Object> wrapper;
  ScriptEventObject* native = nullptr;
};

ScriptEvent CreateScriptEvent(v8::Isolate* isolate);

// The class's constructor in `context`: `new` on it (or a call) answers a new event, the same as
// CreateScriptEvent() makes. The class template is made on the first call (or the first event)
// and kept for the isolate.
v8::Local<v8::Function> ScriptEventConstructor(v8::Local<v8::Context> context);

}  // namespace brindlex

#endif  // SRC_BINDINGS_SCRIPT_EVENT_H_
