/*
 * Stores the script session in its context's user data inside a holder, so the ScriptSession
 * interface need not derive from the user-data base class; lookup unwraps it again.
 */
#include "src/browser/script_session.h"

#include <memory>
#include <utility>

#include "engine/base/supports_user_data.h"
#include "src/browser/session_context.h"

namespace brindlex {
namespace {

const char kScriptSessionKey = 0;

class ScriptSessionHolder : public base::SupportsUserData::Data {
 public:
  explicit ScriptSessionHolder(std::unique_ptr<ScriptSession> script_session)
      : script_session_(std::move(script_session)) {}
  ScriptSession* script_session() const { return script_session_.get(); }

 private:
  const std::unique_ptr<ScriptSession> script_session_;
};

}  // namespace

ScriptSession* ScriptSessionFromContext(SessionContext* session) {
  if (!session)
    return nullptr;
  auto* holder = static_cast<ScriptSessionHolder*>(session->GetUserData(&kScriptSessionKey));
  return holder ? holder->script_session() : nullptr;
}

void ScriptSessionAttach(SessionContext* session, std::unique_ptr<ScriptSession> script_session) {
  if (!script_session) {
    // Destroys the holder and the script session with it, so pointers from earlier lookups dangle.
    session->RemoveUserData(&kScriptSessionKey);
    return;
  }
  // The new holder takes ownership. Unlike the lookup, attaching needs a non-null `session`.
  session->SetUserData(&kScriptSessionKey,
                       std::make_unique<ScriptSessionHolder>(std::move(script_session)));
}

}  // namespace brindlex
