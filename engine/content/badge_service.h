// BadgeService: a document or a service worker sets or clears the application's badge
// (navigator.setAppBadge(), clearAppBadge()). Served in the main process by the embedder, whose
// binders bind it for frames and workers; sent by the renderer.
//
// Methods (ordinal, id, kind; parameter record):
//   0 SetBadge    0x42440001 no answer  24: 8 i32 kind (BadgeValue::Kind), 16 u64 number
//   1 ClearBadge  0x42440002 no answer  8: no fields
//
// Threading: proxy and stub run on the sequence their pipe is bound on.
#ifndef ENGINE_CONTENT_BADGE_SERVICE_H_
#define ENGINE_CONTENT_BADGE_SERVICE_H_

#include <cstdint>

#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/responder.h"

namespace content {

class BadgeServiceProxy;
class BadgeServiceStub;

// What a badge shows: a mark without a number, or a number.
struct BadgeValue {
  enum class Kind : int32_t {
    kFlag = 0,
    kNumber = 1,
  };
  Kind kind = Kind::kFlag;
  // For kNumber; the sender never sends 0 (it clears instead), so a 0 is the receiver's to refuse.
  uint64_t number = 0;
};

class BadgeService {
 public:
  static constexpr char Name_[] = "brindlex.engine.BadgeService";
  static const ipc::InterfaceInfo& Info_();
  using Proxy_ = BadgeServiceProxy;
  using Stub_ = BadgeServiceStub;

  enum MessageId : uint32_t {
    kSetBadgeId = 0x42440001,
    kClearBadgeId = 0x42440002,
  };

  virtual ~BadgeService() = default;
  virtual void SetBadge(const BadgeValue& value) = 0;
  virtual void ClearBadge() = 0;
};

class BadgeServiceProxy : public BadgeService {
 public:
  // `client` is the bound endpoint; it outlives the proxy.
  explicit BadgeServiceProxy(ipc::InterfaceEndpointClient* client) : client_(client) {}

  void SetBadge(const BadgeValue& value) override;
  void ClearBadge() override;

 private:
  ipc::InterfaceEndpointClient* const client_;
};

class BadgeServiceStub {
 public:
  // False for an id that is not the interface's, or a kind that is neither of BadgeValue's.
  static bool Accept(BadgeService* impl, ipc::Message* message);
  static bool AcceptWithResponder(BadgeService* impl,
                                  ipc::Message* message,
                                  ipc::Responder responder);
};

}  // namespace content

#endif  // ENGINE_CONTENT_BADGE_SERVICE_H_
