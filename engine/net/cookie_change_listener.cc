/*
 * Carries cookie changes over IPC as one fixed-size record. The proxy writes a CookieChangeInfo
 * into the record and sends it; the stub reads the fields back, checks them and calls the
 * listener. Both sides use the same offsets and flag bits, and kChangeFields describes that layout
 * to the IPC layer, so the constants, the table, the writer and the reader must change together.
 * Nothing is answered.
 */
#include "engine/net/cookie_change_listener.h"

#include <utility>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"

namespace net {
namespace {

using ipc::FieldKind;

// Byte offsets within the record. The texts and times are 8 bytes apart; the flags at 56 and the
// two 32-bit numbers at 60 and 64 are 4 apart.
constexpr uint32_t kNameField = 8;
constexpr uint32_t kValueField = 16;
constexpr uint32_t kDomainField = 24;
constexpr uint32_t kPathField = 32;
constexpr uint32_t kCreationField = 40;
constexpr uint32_t kExpiryField = 48;
constexpr uint32_t kFlagsField = 56;
constexpr uint32_t kSameSiteField = 60;
constexpr uint32_t kCauseField = 64;

// Bit positions within the one field at kFlagsField. The last two tell whether the matching time
// field holds a value.
constexpr int kSecureBit = 0;
constexpr int kHttpOnlyBit = 1;
constexpr int kHasCreationBit = 2;
constexpr int kHasExpiryBit = 3;

// The flags have a single entry, although four booleans share that field.
constexpr ipc::FieldLayout kChangeFields[] = {
    {.offset = kNameField, .kind = FieldKind::kText},
    {.offset = kValueField, .kind = FieldKind::kText},
    {.offset = kDomainField, .kind = FieldKind::kText},
    {.offset = kPathField, .kind = FieldKind::kText},
    {.offset = kCreationField, .kind = FieldKind::kNumber},
    {.offset = kExpiryField, .kind = FieldKind::kNumber},
    {.offset = kFlagsField, .kind = FieldKind::kBool},
    {.offset = kSameSiteField, .kind = FieldKind::kNumber},
    {.offset = kCauseField, .kind = FieldKind::kNumber},
};
// The last field starts at 64 and takes 4 bytes, ending at 68; 72 is the next multiple of 8.
constexpr ipc::RecordLayout kChangeParams{.size = 72, .fields = kChangeFields};

constexpr ipc::MethodInfo kMethods[] = {
    {.name = "OnCookieChange",
     .id = CookieChangeListener::kOnCookieChangeId,
     .params = &kChangeParams},
};
constexpr ipc::InterfaceInfo kInfo{.name = CookieChangeListener::Name_, .methods = kMethods};

// The number comes from the message, so its range is checked before the cast. The bounds name the
// first and last accepted enumerators: a cause added after kExpiredOverwrite is refused until the
// upper bound moves with it. `cause` is untouched on failure.
bool ReadCause(int32_t value, CookieChangeCause* cause) {
  if (value < static_cast<int32_t>(CookieChangeCause::kInserted) ||
      value > static_cast<int32_t>(CookieChangeCause::kExpiredOverwrite))
    return false;
  *cause = static_cast<CookieChangeCause>(value);
  return true;
}

// Works like ReadCause(), with kUnspecified and kStrictMode as the inclusive ends.
bool ReadSameSite(int32_t value, CookieSameSite* same_site) {
  if (value < static_cast<int32_t>(CookieSameSite::kUnspecified) ||
      value > static_cast<int32_t>(CookieSameSite::kStrictMode))
    return false;
  *same_site = static_cast<CookieSameSite>(value);
  return true;
}

}  // namespace

const ipc::InterfaceInfo& CookieChangeListener::Info_() {
  return kInfo;
}

void CookieChangeListenerProxy::OnCookieChange(const CookieChangeInfo& change) {
  const CanonicalCookie& cookie = change.cookie;
  ipc::MessageBuilder builder(kOnCookieChangeId, 0, kChangeParams.size);
  ipc::RecordWriter params = builder.payload();
  params.SetText(kNameField, cookie.name);
  params.SetText(kValueField, cookie.value);
  params.SetText(kDomainField, cookie.domain);
  params.SetText(kPathField, cookie.path);
  // A null time is not written; its presence bit below stays false, so the reader can tell "no
  // time" from a time whose number is 0.
  if (!cookie.creation_time.is_null())
    params.SetDouble(kCreationField, cookie.creation_time.ToJsTime());
  if (!cookie.expiry_time.is_null())
    params.SetDouble(kExpiryField, cookie.expiry_time.ToJsTime());
  // Each call names its own bit, so the four flags are set side by side in the same field.
  params.SetBool(kFlagsField, cookie.secure, kSecureBit);
  params.SetBool(kFlagsField, cookie.http_only, kHttpOnlyBit);
  params.SetBool(kFlagsField, !cookie.creation_time.is_null(), kHasCreationBit);
  params.SetBool(kFlagsField, !cookie.expiry_time.is_null(), kHasExpiryBit);
  params.SetInt32(kSameSiteField, static_cast<int32_t>(cookie.same_site));
  params.SetInt32(kCauseField, static_cast<int32_t>(change.cause));
  ipc::Message message = std::move(builder).Finish();
  client_->SendMessage(&message);
}

// Returns false for an unknown message or a malformed record, in both cases before `impl` is
// called, so the listener does not see a half-read change.
bool CookieChangeListenerStub::Accept(CookieChangeListener* impl, ipc::Message* message) {
  if (message->name() != CookieChangeListener::kOnCookieChangeId)
    return false;
  ipc::RecordReader params = ipc::RecordReader::ForPayload(message);
  CookieChangeInfo change;
  CanonicalCookie& cookie = change.cookie;
  // The fields that can be refused are read first; a text that cannot be read or an enum number
  // out of range ends the whole message.
  if (!params.ReadText(kNameField, &cookie.name) || !params.ReadText(kValueField, &cookie.value) ||
      !params.ReadText(kDomainField, &cookie.domain) ||
      !params.ReadText(kPathField, &cookie.path) ||
      !ReadSameSite(params.GetInt32(kSameSiteField), &cookie.same_site) ||
      !ReadCause(params.GetInt32(kCauseField), &change.cause)) {
    return false;
  }
  // Without the bit the number is ignored and the cookie keeps the time it was constructed with.
  // For a session cookie, which has no expiry, the same holds for the expiry below.
  if (params.GetBool(kFlagsField, kHasCreationBit))
    cookie.creation_time = base::Time::FromJsTime(params.GetDouble(kCreationField));
  if (params.GetBool(kFlagsField, kHasExpiryBit))
    cookie.expiry_time = base::Time::FromJsTime(params.GetDouble(kExpiryField));
  cookie.secure = params.GetBool(kFlagsField, kSecureBit);
  cookie.http_only = params.GetBool(kFlagsField, kHttpOnlyBit);
  // Runs the listener directly. `change` lives on this stack frame, so a listener that needs it
  // later must copy it.
  impl->OnCookieChange(change);
  return true;
}

bool CookieChangeListenerStub::AcceptWithResponder(CookieChangeListener* impl,
                                                   ipc::Message* message,
                                                   ipc::Responder responder) {
  // The interface's one method does not answer.
  return false;
}

}  // namespace net
