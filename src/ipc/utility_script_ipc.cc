/*
 * Encodes the single call of UtilityScriptIpc on the sending side and decodes it on the receiving
 * side. The constant tables describe the parameter record and give the message layer the
 * interface's name, method id and method hash. The proxy writes the parameters at offset 8 of a
 * 16-byte record and sends the message one way; the stub checks the id, reads from the same offset
 * and calls the implementation.
 */
#include "src/ipc/utility_script_ipc.h"

#include <utility>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"
#include "src/ipc/interface_encoding.h"

namespace brindlex {
namespace {

using ipc::FieldKind;
using ipc::FieldLayout;
using ipc::RecordLayout;

// The offset must equal the 8 that the proxy writes at and the stub reads at; changing one of them
// alone makes the two ends disagree.
constexpr FieldLayout kStartScriptServiceFields[] = {
    {.offset = 8, .kind = FieldKind::kRecord, .record = &kUtilityScriptParamsLayout},
};
constexpr RecordLayout kStartScriptServiceParams{.size = 16, .fields = kStartScriptServiceFields};

constexpr ipc::MethodInfo kMethods[] = {
    {.name = "StartScriptService",
     .id = UtilityScriptIpc::kStartScriptServiceId,
     .params = &kStartScriptServiceParams},
};
constexpr ipc::InterfaceInfo kInfo{.name = UtilityScriptIpc::Name_, .methods = kMethods};

constexpr MethodHashEntry kMethodHashes[] = {
    {UtilityScriptIpc::kStartScriptServiceId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.UtilityScriptIpc.StartScriptService")>},
};

}  // namespace

const ipc::InterfaceInfo& UtilityScriptIpc::Info_() {
  return kInfo;
}

MethodHashRoutine UtilityScriptIpc::MessageToMethodInfo_(uint32_t message_id) {
  return FindMethodHashRoutine(kMethodHashes, message_id);
}

void UtilityScriptIpcProxy::StartScriptService(UtilityScriptParams params) {
  ipc::MessageBuilder builder(kStartScriptServiceId, 0, kStartScriptServiceParams.size);
  ipc::RecordWriter record = builder.payload();
  WriteUtilityScriptParams(record, 8, std::move(params));
  SendOneWay(client_, std::move(builder));
}

bool UtilityScriptIpcStub::Accept(UtilityScriptIpc* impl, ipc::Message* message) {
  if (message->name() != UtilityScriptIpc::kStartScriptServiceId)
    return false;
  // Filled completely before impl is called, so a record that fails to read never reaches the
  // implementation half-filled.
  UtilityScriptParams params;
  if (!ReadUtilityScriptParams(ipc::RecordReader::ForPayload(message), 8, &params))
    return false;
  impl->StartScriptService(std::move(params));
  return true;
}

bool UtilityScriptIpcStub::AcceptWithResponder(UtilityScriptIpc* impl,
                                               ipc::Message* message,
                                               ipc::Responder responder) {
  // No method of this interface answers.
  return false;
}

}  // namespace brindlex
