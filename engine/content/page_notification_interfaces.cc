/*
 * Carries the notification calls over IPC as fixed-layout records. A proxy writes its arguments at
 * set offsets and sends the message; the matching stub reads the same offsets at the other end and
 * calls the implementation. The constexpr tables describe those layouts once more for the IPC
 * layer, which gets them through Info_(), so an offset changed in one of the three places must
 * change in all of them. Calls without an answer go through Accept(), and the permission request,
 * which has one, through AcceptWithResponder().
 */
#include "engine/content/page_notification_interfaces.h"

#include <utility>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"

namespace content {
namespace {

using ipc::FieldKind;
using ipc::FieldLayout;
using ipc::RecordLayout;

// Offsets start at 8 because the record's own header takes the first 8 bytes, which is also why a
// record without fields has size 8. The two flags share offset 48 as separate bits, so they need a
// single entry.
constexpr FieldLayout kDisplayFields[] = {
    {.offset = 8, .kind = FieldKind::kText},
    {.offset = 16, .kind = FieldKind::kText16},
    {.offset = 24, .kind = FieldKind::kText16},
    {.offset = 32, .kind = FieldKind::kText},
    {.offset = 40, .kind = FieldKind::kText},
    {.offset = 48, .kind = FieldKind::kBool},
    {.offset = 56, .kind = FieldKind::kInterfaceEndpoint},
};
// The last field starts at 56 and takes 8 bytes, which gives 64.
constexpr RecordLayout kDisplayParams{.size = 64, .fields = kDisplayFields};
constexpr FieldLayout kCloseFields[] = {{.offset = 8, .kind = FieldKind::kText}};
constexpr RecordLayout kCloseParams{.size = 16, .fields = kCloseFields};
constexpr RecordLayout kEmptyParams{.size = 8};
constexpr FieldLayout kGrantedFields[] = {{.offset = 8, .kind = FieldKind::kBool}};
// The single bool is padded to the 8-byte step, so the record is 16 bytes and not 9.
constexpr RecordLayout kGrantedAnswer{.size = 16, .fields = kGrantedFields};

// Only RequestPermission has a response layout; this has to agree with the split between Accept()
// and AcceptWithResponder() in the stub.
constexpr ipc::MethodInfo kHostMethods[] = {
    {.name = "Display", .id = PageNotificationHost::kDisplayId, .params = &kDisplayParams},
    {.name = "Close", .id = PageNotificationHost::kCloseId, .params = &kCloseParams},
    {.name = "RequestPermission",
     .id = PageNotificationHost::kRequestPermissionId,
     .params = &kEmptyParams,
     .response = &kGrantedAnswer},
};
constexpr ipc::InterfaceInfo kHostInfo{.name = PageNotificationHost::Name_,
                                       .methods = kHostMethods};

constexpr ipc::MethodInfo kListenerMethods[] = {
    {.name = "OnShow", .id = PageNotificationListener::kOnShowId, .params = &kEmptyParams},
    {.name = "OnClick", .id = PageNotificationListener::kOnClickId, .params = &kEmptyParams},
    {.name = "OnClose", .id = PageNotificationListener::kOnCloseId, .params = &kEmptyParams},
};
constexpr ipc::InterfaceInfo kListenerInfo{.name = PageNotificationListener::Name_,
                                           .methods = kListenerMethods};

// Shared by the three listener events, whose message id is all the information they carry.
void SendEmpty(ipc::InterfaceEndpointClient* client, uint32_t id) {
  ipc::Message message = ipc::MessageBuilder(id, 0, kEmptyParams.size).Finish();
  client->SendMessage(&message);
}

}  // namespace

const ipc::InterfaceInfo& PageNotificationHost::Info_() {
  return kHostInfo;
}

const ipc::InterfaceInfo& PageNotificationListener::Info_() {
  return kListenerInfo;
}

void PageNotificationHostProxy::Display(const PageNotificationRequest& request,
                                        ipc::PendingRemote<PageNotificationListener> listener) {
  ipc::MessageBuilder builder(kDisplayId, 0, kDisplayParams.size);
  builder.payload().SetText(8, request.token);
  builder.payload().SetText16(16, request.title);
  builder.payload().SetText16(24, request.body);
  builder.payload().SetText(32, request.tag);
  builder.payload().SetText(40, request.icon_url);
  // The last argument is the bit within the byte at 48: silent alone gives 1, both flags give 3.
  builder.payload().SetBool(48, request.silent, 0);
  builder.payload().SetBool(48, request.require_interaction, 1);
  // Read before PassPipe() empties `listener`; within one call the order in which arguments are
  // evaluated is not fixed.
  const uint32_t version = listener.version();
  builder.payload().SetInterfaceEndpoint(56, listener.PassPipe(), version);
  ipc::Message message = std::move(builder).Finish();
  client_->SendMessage(&message);
}

void PageNotificationHostProxy::Close(const std::string& token) {
  ipc::MessageBuilder builder(kCloseId, 0, kCloseParams.size);
  builder.payload().SetText(8, token);
  ipc::Message message = std::move(builder).Finish();
  client_->SendMessage(&message);
}

void PageNotificationHostProxy::RequestPermission(PermissionCallback callback) {
  // The flag marks the message as one that waits for an answer, which the other end then handles
  // in AcceptWithResponder().
  ipc::Message message =
      ipc::MessageBuilder(kRequestPermissionId, ipc::kMessageExpectsResponse, kEmptyParams.size)
          .Finish();
  // The callback moves into the forwarder and runs when the answer arrives, so this method returns
  // before the permission is known.
  client_->SendMessageWithResponder(
      &message, ipc::MakeResponseForwarder(base::BindOnce(
                    [](PermissionCallback callback, ipc::Message* answer) {
                      std::move(callback).Run(ipc::RecordReader::ForPayload(answer).GetBool(8));
                      return true;
                    },
                    std::move(callback))));
}

// Returns false for a message it does not take: an unknown id or a field that cannot be read. The
// implementation is not called in that case.
bool PageNotificationHostStub::Accept(PageNotificationHost* impl, ipc::Message* message) {
  ipc::RecordReader params = ipc::RecordReader::ForPayload(message);
  switch (message->name()) {
    case PageNotificationHost::kDisplayId: {
      PageNotificationRequest request;
      ipc::MessagePipeHandle pipe;
      uint32_t version = 0;
      // The reads stop at the first failure, so the document's request is shown whole or not at
      // all. The endpoint comes last, so the pipe is taken out of the message only once every text
      // has been read.
      if (!params.ReadText(8, &request.token) || !params.ReadText16(16, &request.title) ||
          !params.ReadText16(24, &request.body) || !params.ReadText(32, &request.tag) ||
          !params.ReadText(40, &request.icon_url) ||
          !params.TakeInterfaceEndpoint(56, &pipe, &version)) {
        return false;
      }
      request.silent = params.GetBool(48, 0);
      request.require_interaction = params.GetBool(48, 1);
      impl->Display(request,
                    ipc::PendingRemote<PageNotificationListener>(std::move(pipe), version));
      return true;
    }
    case PageNotificationHost::kCloseId: {
      std::string token;
      if (!params.ReadText(8, &token))
        return false;
      impl->Close(token);
      return true;
    }
    // RequestPermission also ends here when it arrives as a message that expects no answer.
    default:
      return false;
  }
}

bool PageNotificationHostStub::AcceptWithResponder(PageNotificationHost* impl,
                                                   ipc::Message* message,
                                                   ipc::Responder responder) {
  if (message->name() != PageNotificationHost::kRequestPermissionId)
    return false;
  // The responder moves into the callback, so the implementation may answer long after this method
  // has returned, for instance once the user has decided.
  impl->RequestPermission(base::BindOnce(
      [](ipc::Responder responder, bool granted) {
        ipc::MessageBuilder builder = responder.MakeResponseBuilder(kGrantedAnswer.size);
        builder.payload().SetBool(8, granted);
        responder.Send(std::move(builder));
      },
      std::move(responder)));
  return true;
}

void PageNotificationListenerProxy::OnShow() {
  SendEmpty(client_, kOnShowId);
}

void PageNotificationListenerProxy::OnClick() {
  SendEmpty(client_, kOnClickId);
}

void PageNotificationListenerProxy::OnClose() {
  SendEmpty(client_, kOnCloseId);
}

// The records have no fields, so the id alone picks the call and no payload is read.
bool PageNotificationListenerStub::Accept(PageNotificationListener* impl, ipc::Message* message) {
  switch (message->name()) {
    case PageNotificationListener::kOnShowId:
      impl->OnShow();
      return true;
    case PageNotificationListener::kOnClickId:
      impl->OnClick();
      return true;
    case PageNotificationListener::kOnCloseId:
      impl->OnClose();
      return true;
    default:
      return false;
  }
}

// No listener method has an answer, so any message that expects one is refused.
bool PageNotificationListenerStub::AcceptWithResponder(PageNotificationListener* impl,
                                                       ipc::Message* message,
                                                       ipc::Responder responder) {
  return false;
}

}  // namespace content
