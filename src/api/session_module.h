// The session module of the main process (brindlex_session; `session` of the `brindlex` module):
// the session class and the lookups that hand out sessions (docs/api/sessions.md).
//
//   const { session } = require('brindlex');
//   const kept = session.fromPartition('persist:work');       // the same object every time
//   const scratch = session.fromPartition('scratch', {cache: false});
//   const own = session.fromPath('/home/me/.app-profile');
//   session.defaultSession.cookies.get({});
//
// The lookups throw a TypeError before the application is ready; a partition name holding a
// path separator or NUL throws too, and a path that is empty or relative gives null.
//
// Threading: the main thread, with a context entered.
#ifndef SRC_API_SESSION_MODULE_H_
#define SRC_API_SESSION_MODULE_H_

#include <v8.h>

namespace brindlex {

void InitializeSessionModule(v8::Local<v8::Object> exports,
                             v8::Local<v8::Value> module,
                             v8::Local<v8::Context> context,
                             void* priv);

// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterSessionModule();

}  // namespace brindlex

#endif  // SRC_API_SESSION_MODULE_H_
