#include "src/bindings/script_date.h"

#include <cmath>

namespace brindlex {

v8::Local<v8::Value> TimeToScriptDate(v8::Isolate* isolate, base::Time time) {
  // The null time is the epoch's Date, as a time that was never set reads everywhere else.
  const double milliseconds = time.is_null() ? 0 : time.ToJsTime();
  v8::Local<v8::Value> date;
  if (!v8::Date::New(isolate->GetCurrentContext(), milliseconds).ToLocal(&date))
    return v8::Null(isolate);
  return date;
}

bool ScriptDateToTime(v8::Isolate* isolate, v8::Local<v8::Value> value, base::Time* out) {
  if (value.IsEmpty())
    return false;
  if (value->IsNull()) {
    *out = base::Time();
    return true;
  }
  if (!value->IsDate())
    return false;
  // Valid Dates hold whole milliseconds within +-8.64e15, which base::Time holds exactly.
  const double ms_since_epoch = value.As<v8::Date>()->ValueOf();
  if (std::isnan(ms_since_epoch))
    return false;
  *out = base::Time::FromJsTime(ms_since_epoch);
  return true;
}

}  // namespace brindlex
