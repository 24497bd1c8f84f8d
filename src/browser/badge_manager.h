// The application's badge as pages and service workers set it (navigator.setAppBadge()): the
// engine's badge service, served per session by one BadgeManager that every frame and worker of
// the session binds, and the text the taskbar draws for a count.
//
// What a badge becomes (the lifecycle controller's SetTaskbarBadge): a mark without a number
// shows BadgeLabelFormat(no count), a number its count, a clear removes the badge. A number of 0
// is not something a renderer sends (it clears instead): it is refused as a bad message, and the
// receiver that sent it is closed.
//
// Ownership: the session (the browser context's user data under kBadgeManagerServiceName) owns
// its manager, made on the first binding request; the receivers go when their pipes close.
// Threading: UI thread.
#ifndef SRC_BROWSER_BADGE_MANAGER_H_
#define SRC_BROWSER_BADGE_MANAGER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/base/supports_user_data.h"
#include "engine/content/badge_service.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/receiver_set.h"
#include "engine/url/url.h"

namespace content {
class BrowserContext;
class FrameHost;
class RenderProcessHost;
}  // namespace content

namespace brindlex {

// The session's key of its manager.
inline constexpr char kBadgeManagerServiceName[] = "BadgeManager";
// Logged when a receiver sends a number of 0 (85 characters).
inline constexpr std::string_view kBadgeZeroNumberMessage =
    "a badge number of 0 reached the badge service; senders clear the badge instead of it.";
// The text of a count of 100 or more, its "$1" the largest count drawn (99).
inline constexpr int kBadgeOverflowMessageId = 47640;

// Who bound a receiver: a document's frame, or a service worker of a process.
struct BadgeFrameContext {
  int32_t process_id = 0;
  int32_t routing_id = 0;
};
struct BadgeWorkerContext {
  int32_t process_id = 0;
  url::Url script_url;
};
using BadgeReceiverContext = std::variant<BadgeFrameContext, BadgeWorkerContext>;

class BadgeManager : public base::SupportsUserData::Data, public content::BadgeService {
 public:
  BadgeManager();
  BadgeManager(const BadgeManager&) = delete;
  BadgeManager& operator=(const BadgeManager&) = delete;
  ~BadgeManager() override;

  // BadgeManagerFactory: the manager of `context`, made when it has none; null for no context.
  static BadgeManager* ForContext(content::BrowserContext* context);

  void Bind(ipc::PendingReceiver<content::BadgeService> receiver, BadgeReceiverContext context);
  size_t receiver_count() const { return receivers_.size(); }
  // The context of the receiver whose message is being handled; null outside a message.
  const BadgeReceiverContext* current_context() const;

  // content::BadgeService:
  void SetBadge(const content::BadgeValue& value) override;
  void ClearBadge() override;

 private:
  void OnReceiverGone();

  ipc::ReceiverSet<content::BadgeService> receivers_;
  std::map<ipc::ReceiverId, BadgeReceiverContext> contexts_;
};

// BadgeFrameBinder and BadgeWorkerBinder: bind `receiver` to the manager of the frame's page's
// session, or of the process host's session; dropped without a session.
void BadgeFrameBinder(content::FrameHost* frame,
                      ipc::PendingReceiver<content::BadgeService> receiver);
void BadgeWorkerBinder(content::RenderProcessHost* host,
                       const url::Url& script_url,
                       ipc::PendingReceiver<content::BadgeService> receiver);

// The taskbar's text for a badge (UTF-8): no count, a bullet; below 100 (negative counts too),
// the count as the application's locale writes numbers; from 100, the overflow text with 99.
std::string BadgeLabelFormat(std::optional<int32_t> count);

}  // namespace brindlex

#endif  // SRC_BROWSER_BADGE_MANAGER_H_
