/*
 * Ties a session to its request stage handler through the session's user data, and numbers
 * requests. The link is weak: a lookup gives null once the handler is destroyed, as it does for a
 * null or unlinked session.
 */
#include "src/browser/request_stage_handler.h"

#include <memory>
#include <utility>

#include "engine/base/supports_user_data.h"
#include "engine/content/browser_context.h"

namespace brindlex {

namespace {

// InterceptorContextLink: the session's user data that names its handler, which it does not own.
const char kLinkKey = 0;

struct HandlerLink : public base::SupportsUserData::Data {
  explicit HandlerLink(base::WeakPtr<RequestStageHandler> handler) : handler(std::move(handler)) {}
  const base::WeakPtr<RequestStageHandler> handler;
};

uint64_t g_last_request_id = 0;

}  // namespace

RequestStageHandler* RequestStageHandlerForSession(content::BrowserContext* session) {
  if (!session)
    return nullptr;
  // The key is the address of kLinkKey; its value plays no part.
  auto* link = static_cast<HandlerLink*>(session->GetUserData(&kLinkKey));
  return link ? link->handler.get() : nullptr;
}

void RequestStageHandlerLink(content::BrowserContext* session, RequestStageHandler* handler) {
  session->SetUserData(&kLinkKey, std::make_unique<HandlerLink>(handler->GetWeakPtr()));
}

uint64_t RequestIdSourceNext() {
  // Increments before returning, so the first id is 1.
  return ++g_last_request_id;
}

}  // namespace brindlex
