/*
 * Carries badge calls across a message pipe. The proxy writes a call's arguments into a parameter
 * record and sends it through its client; the stub picks the method by message id, reads the
 * record back and calls the implementation. Both sides spell out the same byte offsets, so a field
 * moved in one must move in the other.
 */
#include "engine/content/badge_service.h"

#include <utility>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"

namespace content {
namespace {

// The i32 at 8 ends at 12, the u64 starts at 16 to stay aligned, and it ends at 24.
constexpr ipc::RecordLayout kSetBadgeParams{.size = 24};
constexpr ipc::RecordLayout kEmptyParams{.size = 8};

constexpr ipc::MethodInfo kMethods[] = {
    {.name = "SetBadge", .id = BadgeService::kSetBadgeId, .params = &kSetBadgeParams},
    {.name = "ClearBadge", .id = BadgeService::kClearBadgeId, .params = &kEmptyParams},
};
constexpr ipc::InterfaceInfo kInfo{.name = BadgeService::Name_, .methods = kMethods};

}  // namespace

const ipc::InterfaceInfo& BadgeService::Info_() {
  return kInfo;
}

void BadgeServiceProxy::SetBadge(const BadgeValue& value) {
  ipc::MessageBuilder builder(kSetBadgeId, 0, kSetBadgeParams.size);
  builder.payload().SetInt32(8, static_cast<int32_t>(value.kind));
  builder.payload().SetUint64(16, value.number);
  ipc::Message message = std::move(builder).Finish();
  client_->SendMessage(&message);
}

void BadgeServiceProxy::ClearBadge() {
  ipc::Message message = ipc::MessageBuilder(kClearBadgeId, 0, kEmptyParams.size).Finish();
  client_->SendMessage(&message);
}

bool BadgeServiceStub::Accept(BadgeService* impl, ipc::Message* message) {
  ipc::RecordReader params = ipc::RecordReader::ForPayload(message);
  switch (message->name()) {
    case BadgeService::kSetBadgeId: {
      const int32_t kind = params.GetInt32(8);
      // Checked as a raw integer before the cast: a kind of 2 is refused and the implementation is
      // not called. The number is passed on unchecked, zero included.
      if (kind != static_cast<int32_t>(BadgeValue::Kind::kFlag) &&
          kind != static_cast<int32_t>(BadgeValue::Kind::kNumber)) {
        return false;
      }
      impl->SetBadge(
          BadgeValue{.kind = static_cast<BadgeValue::Kind>(kind), .number = params.GetUint64(16)});
      return true;
    }
    case BadgeService::kClearBadgeId:
      impl->ClearBadge();
      return true;
    default:
      return false;
  }
}

bool BadgeServiceStub::AcceptWithResponder(BadgeService* impl,
                                           ipc::Message* message,
                                           ipc::Responder responder) {
  // Neither method has an answer, so a message that expects one is refused.
  return false;
}

}  // namespace content
