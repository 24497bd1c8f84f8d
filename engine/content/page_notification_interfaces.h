// The page's notifications (the web's Notification) between a document and the main process:
// PageNotificationHost, which the frame's document calls (bound through the frame host's binder
// map, served by the engine for the embedder's notification service), and
// PageNotificationListener, one per notification the document shows, on a pipe of its own that
// the document hands over with the notification, through which the main process tells it that
// its notification was shown, clicked or closed.
//
// PageNotificationHost methods (ordinal, id, kind; parameter record):
//   0 Display            0x4e480001 no answer  64: 8 text token, 16 text16 title, 24 text16
//                        body, 32 text tag, 40 text icon URL, 48 bool silent (bit 0), require
//                        interaction (bit 1), 56 interface endpoint listener
//   1 Close              0x4e480002 no answer  16: 8 text token
//   2 RequestPermission  0x4e480003 answer     8: no fields → 16: 8 bool granted
// PageNotificationListener methods, each no answer with an 8-byte record without fields:
//   0 OnShow 0x4e4c0001, 1 OnClick 0x4e4c0002, 2 OnClose 0x4e4c0003
//
// Threading: proxy and stub run on the sequence their pipe is bound on.
#ifndef ENGINE_CONTENT_PAGE_NOTIFICATION_INTERFACES_H_
#define ENGINE_CONTENT_PAGE_NOTIFICATION_INTERFACES_H_

#include <cstdint>
#include <string>

#include "engine/base/callback.h"
#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/pending_endpoints.h"
#include "engine/ipc/responder.h"

namespace content {

class PageNotificationHostProxy;
class PageNotificationHostStub;
class PageNotificationListenerProxy;
class PageNotificationListenerStub;

class PageNotificationListener {
 public:
  static constexpr char Name_[] = "brindlex.engine.PageNotificationListener";
  static const ipc::InterfaceInfo& Info_();
  using Proxy_ = PageNotificationListenerProxy;
  using Stub_ = PageNotificationListenerStub;

  enum MessageId : uint32_t {
    kOnShowId = 0x4e4c0001,
    kOnClickId = 0x4e4c0002,
    kOnCloseId = 0x4e4c0003,
  };

  virtual ~PageNotificationListener() = default;
  virtual void OnShow() = 0;
  virtual void OnClick() = 0;
  virtual void OnClose() = 0;
};

// What a document asks to show (the web's NotificationOptions that the platform uses).
struct PageNotificationRequest {
  // The document's own name for the notification, unique within its process.
  std::string token;
  std::u16string title;
  std::u16string body;
  std::string tag;
  std::string icon_url;
  bool silent = false;
  bool require_interaction = false;
};

class PageNotificationHost {
 public:
  static constexpr char Name_[] = "brindlex.engine.PageNotificationHost";
  static const ipc::InterfaceInfo& Info_();
  using Proxy_ = PageNotificationHostProxy;
  using Stub_ = PageNotificationHostStub;

  enum MessageId : uint32_t {
    kDisplayId = 0x4e480001,
    kCloseId = 0x4e480002,
    kRequestPermissionId = 0x4e480003,
  };

  using PermissionCallback = base::OnceCallback<void(bool granted)>;

  virtual ~PageNotificationHost() = default;
  virtual void Display(const PageNotificationRequest& request,
                       ipc::PendingRemote<PageNotificationListener> listener) = 0;
  virtual void Close(const std::string& token) = 0;
  virtual void RequestPermission(PermissionCallback callback) = 0;
};

class PageNotificationHostProxy : public PageNotificationHost {
 public:
  // `client` is the bound endpoint; it outlives the proxy.
  explicit PageNotificationHostProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}

  void Display(const PageNotificationRequest& request,
               ipc::PendingRemote<PageNotificationListener> listener) override;
  void Close(const std::string& token) override;
  void RequestPermission(PermissionCallback callback) override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class PageNotificationHostStub {
 public:
  static bool Accept(PageNotificationHost* impl, ipc::Message* message);
  static bool AcceptWithResponder(PageNotificationHost* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

class PageNotificationListenerProxy : public PageNotificationListener {
 public:
  explicit PageNotificationListenerProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}

  void OnShow() override;
  void OnClick() override;
  void OnClose() override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class PageNotificationListenerStub {
 public:
  static bool Accept(PageNotificationListener* impl, ipc::Message* message);
  static bool AcceptWithResponder(PageNotificationListener* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

}  // namespace content

#endif  // ENGINE_CONTENT_PAGE_NOTIFICATION_INTERFACES_H_
