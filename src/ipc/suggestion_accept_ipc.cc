/*
 * Carries a single one-way call with a piece of 16-bit text from a proxy to an implementation. The
 * proxy writes the text into a parameter record and sends it; the stub matches the message id,
 * reads the text back from the same offset and only then calls the implementation. Info_ hands out
 * tables that describe the same record, so the offset in the table, the proxy and the stub must
 * change together.
 */
#include "src/ipc/suggestion_accept_ipc.h"

#include <utility>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"
#include "src/ipc/interface_encoding.h"

namespace brindlex {
namespace {

using ipc::FieldKind;
using ipc::FieldLayout;
using ipc::RecordLayout;

// A record without fields already takes 8 bytes, so the first field starts at 8, and its 8-byte
// slot ends the record at 16.
constexpr FieldLayout kAcceptSuggestionFields[] = {{.offset = 8, .kind = FieldKind::kText16}};
constexpr RecordLayout kAcceptSuggestionParams{.size = 16, .fields = kAcceptSuggestionFields};

constexpr ipc::MethodInfo kMethods[] = {
    {.name = "AcceptSuggestion",
     .id = SuggestionAcceptIpc::kAcceptSuggestionId,
     .params = &kAcceptSuggestionParams},
};
constexpr ipc::InterfaceInfo kInfo{.name = SuggestionAcceptIpc::Name_, .methods = kMethods};

// The hash is a template argument, so it is computed at compile time and each id gets a function
// of its own that returns it.
constexpr MethodHashEntry kMethodHashes[] = {
    {SuggestionAcceptIpc::kAcceptSuggestionId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.SuggestionAcceptIpc.AcceptSuggestion")>},
};

}  // namespace

const ipc::InterfaceInfo& SuggestionAcceptIpc::Info_() {
  return kInfo;
}

MethodHashRoutine SuggestionAcceptIpc::MessageToMethodInfo_(uint32_t message_id) {
  return FindMethodHashRoutine(kMethodHashes, message_id);
}

void SuggestionAcceptIpcProxy::AcceptSuggestion(const std::u16string& value) {
  ipc::MessageBuilder builder(kAcceptSuggestionId, 0, kAcceptSuggestionParams.size);
  builder.payload().SetText16(8, value);
  SendOneWay(client_, std::move(builder));
}

bool SuggestionAcceptIpcStub::Accept(SuggestionAcceptIpc* impl, ipc::Message* message) {
  if (message->name() != SuggestionAcceptIpc::kAcceptSuggestionId)
    return false;
  std::u16string value;
  if (!ipc::RecordReader::ForPayload(message).ReadText16(8, &value))
    return false;
  impl->AcceptSuggestion(value);
  return true;
}

bool SuggestionAcceptIpcStub::AcceptWithResponder(SuggestionAcceptIpc* impl,
                                                  ipc::Message* message,
                                                  ipc::Responder responder) {
  // No method of this interface answers.
  return false;
}

}  // namespace brindlex
