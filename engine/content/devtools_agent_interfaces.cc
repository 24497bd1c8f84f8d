/*
 * Turns calls on the three DevTools interfaces into fixed-size message records and back into
 * calls. On the sending end a proxy fills a record and hands it to its endpoint client; on the
 * receiving end a stub checks the message's id, reads the fields and calls the implementation. The
 * layout tables, the proxies' writes and the stubs' reads use the same offsets, so a change to one
 * has to be made to the others. The two protocol message interfaces share one record layout and
 * one pair of helpers and differ in their ids.
 */
#include "engine/content/devtools_agent_interfaces.h"

#include <utility>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"

namespace content {
namespace {

using ipc::FieldKind;
using ipc::FieldLayout;
using ipc::RecordLayout;

// The second endpoint runs from 16 to the record's end at 24. AttachSession writes and Accept
// reads at these same two offsets, as plain numbers.
constexpr FieldLayout kAttachSessionFields[] = {
    {.offset = 8, .kind = FieldKind::kInterfaceEndpoint},
    {.offset = 16, .kind = FieldKind::kInterfaceEndpoint},
};
constexpr RecordLayout kAttachSessionParams{.size = 24, .fields = kAttachSessionFields};
// Used for both directions of a session, so a new field here changes DevToolsSession and
// DevToolsSessionHost together.
constexpr FieldLayout kProtocolMessageFields[] = {{.offset = 8, .kind = FieldKind::kText}};
constexpr RecordLayout kProtocolMessageParams{.size = 16, .fields = kProtocolMessageFields};

constexpr ipc::MethodInfo kAgentMethods[] = {{.name = "AttachSession",
                                              .id = DevToolsAgent::kAttachSessionId,
                                              .params = &kAttachSessionParams}};
constexpr ipc::InterfaceInfo kAgentInfo{.name = DevToolsAgent::Name_, .methods = kAgentMethods};
constexpr ipc::MethodInfo kSessionMethods[] = {{.name = "DispatchProtocolMessage",
                                                .id = DevToolsSession::kDispatchProtocolMessageId,
                                                .params = &kProtocolMessageParams}};
constexpr ipc::InterfaceInfo kSessionInfo{.name = DevToolsSession::Name_,
                                          .methods = kSessionMethods};
constexpr ipc::MethodInfo kSessionHostMethods[] = {
    {.name = "DispatchProtocolMessage",
     .id = DevToolsSessionHost::kDispatchProtocolMessageId,
     .params = &kProtocolMessageParams}};
constexpr ipc::InterfaceInfo kSessionHostInfo{.name = DevToolsSessionHost::Name_,
                                              .methods = kSessionHostMethods};

void SendProtocolMessage(ipc::InterfaceEndpointClient* client,
                         uint32_t id,
                         const std::string& text) {
  ipc::MessageBuilder builder(id, 0, kProtocolMessageParams.size);
  builder.payload().SetText(8, text);
  ipc::Message message = std::move(builder).Finish();
  client->SendMessage(&message);
}

// The one text of a DispatchProtocolMessage record; false when it cannot be read.
bool ReadProtocolMessage(ipc::Message* message, uint32_t id, std::string* text) {
  // The id is compared first, so the record of some other method is not read as text.
  return message->name() == id && ipc::RecordReader::ForPayload(message).ReadText(8, text);
}

}  // namespace

const ipc::InterfaceInfo& DevToolsAgent::Info_() {
  return kAgentInfo;
}
const ipc::InterfaceInfo& DevToolsSession::Info_() {
  return kSessionInfo;
}
const ipc::InterfaceInfo& DevToolsSessionHost::Info_() {
  return kSessionHostInfo;
}

void DevToolsAgentProxy::AttachSession(ipc::PendingReceiver<DevToolsSession> session,
                                       ipc::PendingRemote<DevToolsSessionHost> host) {
  ipc::MessageBuilder builder(kAttachSessionId, 0, kAttachSessionParams.size);
  builder.payload().SetInterfaceEndpoint(8, session.PassPipe(), 0);
  // Read in a statement of its own: as an argument next to PassPipe it would depend on the
  // unspecified order in which arguments are evaluated.
  const uint32_t host_version = host.version();
  builder.payload().SetInterfaceEndpoint(16, host.PassPipe(), host_version);
  ipc::Message message = std::move(builder).Finish();
  client_->SendMessage(&message);
}

void DevToolsSessionProxy::DispatchProtocolMessage(const std::string& message) {
  SendProtocolMessage(client_, kDispatchProtocolMessageId, message);
}

void DevToolsSessionHostProxy::DispatchProtocolMessage(const std::string& message) {
  SendProtocolMessage(client_, kDispatchProtocolMessageId, message);
}

bool DevToolsAgentStub::Accept(DevToolsAgent* impl, ipc::Message* message) {
  if (message->name() != DevToolsAgent::kAttachSessionId)
    return false;
  ipc::RecordReader params = ipc::RecordReader::ForPayload(message);
  // The endpoints are taken into locals, so when the second one cannot be read the first goes away
  // with this call and the implementation hears nothing.
  ipc::MessagePipeHandle session;
  ipc::MessagePipeHandle host;
  uint32_t session_version = 0;
  uint32_t host_version = 0;
  if (!params.TakeInterfaceEndpoint(8, &session, &session_version) ||
      !params.TakeInterfaceEndpoint(16, &host, &host_version)) {
    return false;
  }
  // The host's version travels on with its remote; the session's version is read from the record
  // but not used, as the receiver is built from its pipe alone.
  impl->AttachSession(ipc::PendingReceiver<DevToolsSession>(std::move(session)),
                      ipc::PendingRemote<DevToolsSessionHost>(std::move(host), host_version));
  return true;
}

bool DevToolsSessionStub::Accept(DevToolsSession* impl, ipc::Message* message) {
  std::string text;
  if (!ReadProtocolMessage(message, DevToolsSession::kDispatchProtocolMessageId, &text))
    return false;
  // The text lives in this frame: an implementation that needs it after the call has to copy it.
  impl->DispatchProtocolMessage(text);
  return true;
}

bool DevToolsSessionHostStub::Accept(DevToolsSessionHost* impl, ipc::Message* message) {
  std::string text;
  if (!ReadProtocolMessage(message, DevToolsSessionHost::kDispatchProtocolMessageId, &text))
    return false;
  impl->DispatchProtocolMessage(text);
  return true;
}

}  // namespace content
