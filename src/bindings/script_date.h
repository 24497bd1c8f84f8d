// Native times to and from script Dates.
//
//   v8::Local<v8::Value> when = TimeToScriptDate(isolate, download->start_time());
//   base::Time expiry;
//   if (!ScriptDateToTime(isolate, value, &expiry)) ...
//
// The null time (base::Time(), "no time") becomes the Date of 0 ms (1970-01-01 UTC), as the
// runtime's objects report a time that was never set; the script null value reads back as the
// null time. Any other time becomes a Date of its milliseconds since the Unix epoch; a time outside
// the range of script Dates (about 275,000 years either way) becomes a Date whose time value is
// NaN, as the engine clips it.
//
// Threading: on the isolate's thread, in a handle scope with a context entered.
#ifndef SRC_BINDINGS_SCRIPT_DATE_H_
#define SRC_BINDINGS_SCRIPT_DATE_H_

#include <v8.h>

#include "engine/base/time.h"

namespace brindlex {

// A Date for `time` (the Date of 0 ms, 1970-01-01 UTC, for the null time), or null when the
// engine cannot make a Date.
v8::Local<v8::Value> TimeToScriptDate(v8::Isolate* isolate, base::Time time);

// True and `out` assigned for a Date with a valid time value, and for null (the null time);
// false, leaving `out` as it was, for an invalid Date and for anything else.
bool ScriptDateToTime(v8::Isolate* isolate, v8::Local<v8::Value> value, base::Time* out);

}  // namespace brindlex

#endif  // SRC_BINDINGS_SCRIPT_DATE_H_
