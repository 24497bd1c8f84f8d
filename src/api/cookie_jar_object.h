// ScriptCookieJar: a session's cookie object (`session.cookies`): it reads, sets, removes and
// flushes the cookies of the session's default storage partition and emits a change event for
// every change of them (docs/api/sessions.md).
//
//   await session.cookies.set({url: 'https://a.example/', name: 'id', value: '1'});
//   const cookies = await session.cookies.get({domain: 'a.example'});
//   session.cookies.on('changed', (event, cookie, cause, removed) => ...);
//
// Every method answers a promise, settled in a later task; only a set rejects, with the reason
// the cookie was refused.
//
// Ownership: its wrapper owns it; the session's script object keeps that wrapper (so the session
// hands out the same object every time), and the session context outlives both. Its change
// subscription goes with it. Threading: the main thread.
#ifndef SRC_API_COOKIE_JAR_OBJECT_H_
#define SRC_API_COOKIE_JAR_OBJECT_H_

#include <v8.h>

#include <string>

#include "engine/base/callback_list.h"
#include "engine/net/canonical_cookie.h"
#include "engine/v8/arguments.h"
#include "engine/v8/wrapper_info.h"
#include "src/bindings/wrapped_native_object.h"

namespace brindlex {

class SessionContext;

// The class name scripts see.
inline constexpr char kCookieJarTypeName[] = "Cookies";

class ScriptCookieJar : public WrappedNativeObject {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kCookieJarTypeName};

  // CookieJarCreate: a new object for `session` with its wrapper, made in `isolate`'s current
  // context; empty when the engine cannot make the wrapper.
  static v8::Local<v8::Object> Create(v8::Isolate* isolate, SessionContext* session);

  ScriptCookieJar(const ScriptCookieJar&) = delete;
  ScriptCookieJar& operator=(const ScriptCookieJar&) = delete;
  ~ScriptCookieJar() override;

 private:
  explicit ScriptCookieJar(SessionContext* session);

  static void BuildClassTemplate(v8::Isolate* isolate,
                                 v8::Local<v8::FunctionTemplate> class_template);

  // (filter) A promise of the cookies that pass every criterion of the filter.
  v8::Local<v8::Value> Query(v8::Isolate* isolate, v8::Local<v8::Object> filter);
  // (url, name) A promise settled once the cookies of that name for the URL are gone.
  v8::Local<v8::Value> Remove(v8::Isolate* isolate,
                              const std::string& url,
                              const std::string& name);
  // (details) A promise settled once the cookie is stored, or rejected with why it is not.
  v8::Local<v8::Value> Set(v8::Isolate* isolate, v8::Local<v8::Object> details);
  // () A promise settled once the cookies are written to disk (at once for an in-memory session).
  v8::Local<v8::Value> Flush(v8::Isolate* isolate);

  // CookieChangedEmit: the notifier's change, as an event.
  void EmitChange(const net::CookieChangeInfo& change);

  SessionContext* const session_;
  base::CallbackListSubscription change_subscription_;
};

}  // namespace brindlex

#endif  // SRC_API_COOKIE_JAR_OBJECT_H_
