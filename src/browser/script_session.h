// ScriptSession: the script-side object of one session context, as far as the browser process
// core reaches it: the events it emits there for the application to decide or to hear of (the HID
// device chooser's, a revoked HID device). The script-visible session object
// (src/api/script_session_impl.h) implements it; so do tests.
//
// A session context has at most one script session, attached with ScriptSessionAttach() (as the
// context's user data) and found with ScriptSessionFromContext().
//
// Ownership: the session context owns its script session; it goes with the context.
// Threading: UI thread.
#ifndef SRC_BROWSER_SCRIPT_SESSION_H_
#define SRC_BROWSER_SCRIPT_SESSION_H_

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/values.h"

namespace content {
class FrameHost;
}  // namespace content

namespace brindlex {

class SessionContext;

class ScriptSession {
 public:
  // What the application answers through the callback of an event: a text (an empty one when
  // it declines).
  using AnswerCallback = base::RepeatingCallback<void(const std::string& answer)>;

  virtual ~ScriptSession() = default;

  // Emits `event_name` with `details`, which also gets the script object of `frame`, when there
  // is one, under "frame"; true when a listener prevented the default. A session object without
  // listeners answers false.
  virtual bool Emit(std::string_view event_name,
                    const base::Value::Dict& details,
                    content::FrameHost* frame) = 0;
  // The same with a function after the details that takes one text and runs `answer` with it
  // (a call without a text throws a TypeError and runs `answer` with an empty text, the
  // refusal).
  virtual bool EmitWithCallback(std::string_view event_name,
                                const base::Value::Dict& details,
                                content::FrameHost* frame,
                                AnswerCallback answer) = 0;
};

// The script session attached to `session`, or null (none, or a null session).
ScriptSession* ScriptSessionFromContext(SessionContext* session);
// Attaches `script_session` to `session`, replacing (and destroying) one attached before; null
// only detaches.
void ScriptSessionAttach(SessionContext* session, std::unique_ptr<ScriptSession> script_session);

}  // namespace brindlex

#endif  // SRC_BROWSER_SCRIPT_SESSION_H_
