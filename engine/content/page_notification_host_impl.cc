/*
 * Serves one document's notification calls by turning its tokens into process-wide ids and passing
 * them to the embedder. The binder creates an object tied to the pipe, which keeps the frame's id
 * and looks up the frame and the service again on each call that needs them. Display() records the
 * id, registers the listener and only then calls the service, so a listener is in place before the
 * platform can report anything. Those reports reach the document through the dispatcher, keyed by
 * id, and not through this object.
 */
#include "engine/content/page_notification_host_impl.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"
#include "engine/content/frame_host.h"
#include "engine/content/notification_event_dispatcher.h"
#include "engine/content/platform_notification_service.h"
#include "engine/content/render_process_host.h"
#include "engine/ipc/self_owned_receiver.h"

namespace content {

namespace {

ContentBrowserClient* BrowserClient() {
  ContentClient* client = GetContentClient();
  return client ? client->browser() : nullptr;
}

PlatformNotificationService* Service() {
  ContentBrowserClient* browser = BrowserClient();
  return browser ? browser->GetPlatformNotificationService() : nullptr;
}

class FramePageNotificationHost : public PageNotificationHost {
 public:
  explicit FramePageNotificationHost(GlobalFrameId frame) : frame_(frame) {}

  void Display(const PageNotificationRequest& request,
               ipc::PendingRemote<PageNotificationListener> listener) override {
    FrameHost* frame = FrameFromGlobalId(frame_);
    PlatformNotificationService* service = Service();
    if (!frame || !service || request.token.empty())
      return;
    const url::Origin& origin = frame->GetLastCommittedOrigin();
    // Token "n1" from process 12 becomes the serialized origin followed by "#12#n1".
    const std::string id =
        origin.Serialize() + "#" + std::to_string(frame_.process_id) + "#" + request.token;
    if (!request.tag.empty()) {
      // try_emplace() leaves an existing entry alone, so tagged->second still names the old
      // notification when it is closed. This must come before the registration below: a document
      // that reuses both token and tag gets the same id, and a later close would hit the new
      // listener.
      auto [tagged, inserted] = tagged_.try_emplace(request.tag, id);
      if (!inserted) {
        CloseById(service, tagged->second);
        tagged->second = id;
      }
    }
    tokens_[request.token] = id;
    NotificationEventDispatcher::GetInstance()->RegisterPageNotificationListener(
        id, std::move(listener));
    PageNotificationData data;
    data.title = request.title;
    data.body = request.body;
    data.tag = request.tag;
    data.icon = url::Url(request.icon_url);
    data.silent = request.silent;
    data.require_interaction = request.require_interaction;
    service->DisplayPageNotification(frame, id, origin, frame->GetLastCommittedURL(), data,
                                     PageNotificationResources());
  }

  void Close(const std::string& token) override {
    auto it = tokens_.find(token);
    PlatformNotificationService* service = Service();
    // Only tokens shown over this connection are known here; others are ignored.
    if (it == tokens_.end() || !service)
      return;
    service->ClosePageNotification(it->second);
  }

  void RequestPermission(PermissionCallback callback) override {
    FrameHost* frame = FrameFromGlobalId(frame_);
    ContentBrowserClient* browser = BrowserClient();
    if (!frame || !browser) {
      std::move(callback).Run(false);
      return;
    }
    // The browser client answers with two flags, and only the first goes back to the document.
    browser->RequestNotificationPermission(
        frame, base::BindOnce([](PermissionCallback callback, bool allowed,
                                 bool) { std::move(callback).Run(allowed); },
                              std::move(callback)));
  }

 private:
  // The replaced notification's document hears its close now; the platform's later report of
  // it finds no listener.
  static void CloseById(PlatformNotificationService* service, const std::string& id) {
    NotificationEventDispatcher::GetInstance()->DispatchPageNotificationClosed(
        id, base::BindOnce([](bool) {}));
    service->ClosePageNotification(id);
  }

  // An id and not a pointer, because the pipe can outlive the frame.
  const GlobalFrameId frame_;
  // The ids of this connection's notifications by the document's tokens, and by tag.
  std::map<std::string, std::string> tokens_;
  std::map<std::string, std::string> tagged_;
};

}  // namespace

void PageNotificationHostBind(FrameHost* frame,
                              ipc::PendingReceiver<PageNotificationHost> receiver) {
  if (!frame)
    return;
  ipc::MakeSelfOwnedReceiver<PageNotificationHost>(
      std::make_unique<FramePageNotificationHost>(frame->GetGlobalId()), std::move(receiver));
}

}  // namespace content
