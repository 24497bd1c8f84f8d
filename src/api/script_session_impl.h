// ScriptSessionImpl: the script-visible object of one session context (a "Session"), as far as it
// is built now: an event emitter on which the browser process core emits the session's events
// (script_session.h). The provisional session-permissions module hands scripts the default
// session's (`permissions.defaultSession`); the sessions module will hand out every session's and
// add the session's methods.
//
// Ownership: the session context owns it (as its attached script session); it keeps its wrapper
// alive while the context lives, so that listeners stay however the script lets go of the object,
// and lets go of it when the isolate goes. Threading: the main thread.
#ifndef SRC_API_SCRIPT_SESSION_IMPL_H_
#define SRC_API_SCRIPT_SESSION_IMPL_H_

#include <v8.h>

#include <string_view>
#include <vector>

#include "engine/v8/wrapper_info.h"
#include "src/bindings/pinned_wrapper.h"
#include "src/browser/script_session.h"

namespace brindlex {

class SessionContext;

// The class name scripts see.
inline constexpr std::string_view kSessionTypeName = "Session";

class ScriptSessionImpl : public ScriptSession {
 public:
  static constexpr v8_helpers::WrapperInfo kWrapperInfo = {kSessionTypeName.data()};

  // The script session of `session`, made and attached on first use.
  static ScriptSessionImpl* ForContext(SessionContext* session);

  ScriptSessionImpl();
  ScriptSessionImpl(const ScriptSessionImpl&) = delete;
  ScriptSessionImpl& operator=(const ScriptSessionImpl&) = delete;
  ~ScriptSessionImpl() override;

  // The wrapper, made on the first call in `isolate` (its current context); empty when the
  // engine cannot make it.
  v8::Local<v8::Object> GetOrCreateWrapper(v8::Isolate* isolate);

  // ScriptSession:
  bool Emit(std::string_view event_name,
            const base::Value::Dict& details,
            content::FrameHost* frame) override;
  bool EmitWithCallback(std::string_view event_name,
                        const base::Value::Dict& details,
                        content::FrameHost* frame,
                        AnswerCallback answer) override;

 private:
  // Emits with `details` as a script object (and the frame's object under "frame"), followed by
  // the answer function when `answer` is given; false without a wrapper.
  bool EmitWithDetails(std::string_view event_name,
                       const base::Value::Dict& details,
                       content::FrameHost* frame,
                       const AnswerCallback* answer);

  PinnedWrapper wrapper_{this};
};

}  // namespace brindlex

#endif  // SRC_API_SCRIPT_SESSION_IMPL_H_
