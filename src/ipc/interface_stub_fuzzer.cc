// Feeds arbitrary bytes to the stubs of the runtime's six interfaces, as a peer process could.
// Besides crashes and reads outside the message it holds two promises:
// - a request that the interface's validation accepts is one its stub reads and dispatches,
//   except where a method checks more than validation can (rectangle sizes, port ids);
// - an answer that validation accepts is one the answer readers read.
//
// The first byte chooses the interface (bits 0-2, modulo 6) and how many handles the message
// claims to carry (bits 3-4), so that handle checks are reached; the rest is the message.
// Seeds: fuzz/ipc_interfaces/ (every method's request and answer, and malformed ones).
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/file.h"
#include "engine/base/logging.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/record_reader.h"
#include "engine/ipc/responder.h"
#include "src/ipc/contents_utility_ipc.h"
#include "src/ipc/interface_encoding.h"
#include "src/ipc/main_to_renderer_ipc.h"
#include "src/ipc/renderer_to_main_ipc.h"
#include "src/ipc/suggestion_accept_ipc.h"
#include "src/ipc/suggestion_popup_ipc.h"
#include "src/ipc/utility_script_ipc.h"

namespace brindlex {
namespace {

// Takes every call and drops it, answer callbacks included (their responders are empty).
class SinkInterfaces : public RendererToMainIpc,
                       public MainToRendererIpc,
                       public SuggestionAcceptIpc,
                       public SuggestionPopupIpc,
                       public ContentsUtilityIpc,
                       public UtilityScriptIpc {
 public:
  using ContentsUtilityIpc::GetZoomLevel;
  using RendererToMainIpc::SendMessageSync;

  void SendMessage(bool, const std::string&, StructuredCloneMessage) override {}
  void InvokeMessage(bool,
                     const std::string&,
                     StructuredCloneMessage,
                     InvokeMessageCallback) override {}
  void PostPortMessage(const std::string&, TransferableMessage) override {}
  void SendMessageSync(bool,
                       const std::string&,
                       StructuredCloneMessage,
                       SendMessageSyncCallback) override {}
  void SendToEmbedder(const std::string&, StructuredCloneMessage) override {}
  void DeliverMessage(bool, const std::string&, StructuredCloneMessage) override {}
  void DeliverPortMessage(const std::string&, TransferableMessage) override {}
  void TakeHeapSnapshot(base::File, TakeHeapSnapshotCallback) override {}
  void AcceptSuggestion(const std::u16string&) override {}
  void ShowSuggestionPopup(const gfx::RectF&,
                           const std::vector<std::u16string>&,
                           const std::vector<std::u16string>&) override {}
  void HideSuggestionPopup() override {}
  void NotifyFirstNonEmptyLayout() override {}
  void NotifyDraggableRegions(std::vector<DraggableRegion>) override {}
  void SetTemporaryZoom(double) override {}
  void GetZoomLevel(GetZoomLevelCallback) override {}
  void StartScriptService(UtilityScriptParams) override {}
};

template <typename Interface>
bool Dispatch(SinkInterfaces* sink, ipc::Message* message) {
  if (message->expects_response())
    return Interface::Stub_::AcceptWithResponder(sink, message, ipc::Responder());
  return Interface::Stub_::Accept(sink, message);
}

bool ReadAnswer(ipc::Message* message) {
  ipc::RecordReader answer = ipc::RecordReader::ForPayload(message);
  switch (message->name()) {
    case RendererToMainIpc::kInvokeMessageId:
    case RendererToMainIpc::kSendMessageSyncId: {
      StructuredCloneMessage result;
      return ReadValueAnswer(answer, &result);
    }
    case MainToRendererIpc::kTakeHeapSnapshotId: {
      bool success;
      return ReadBooleanAnswer(answer, &success);
    }
    case ContentsUtilityIpc::kGetZoomLevelId: {
      double level;
      return ReadNumberRecord(answer, &level);
    }
    default:
      return false;
  }
}

// Methods whose stubs check more than validation does.
bool MayRefuseValidMessage(uint32_t id) {
  switch (id) {
    case RendererToMainIpc::kPostPortMessageId:
    case MainToRendererIpc::kDeliverPortMessageId:
    case SuggestionPopupIpc::kShowSuggestionPopupId:
    case ContentsUtilityIpc::kNotifyDraggableRegionsId:
    case UtilityScriptIpc::kStartScriptServiceId:
      return true;
    default:
      return false;
  }
}

struct Target {
  const ipc::InterfaceInfo& (*info)();
  bool (*dispatch)(SinkInterfaces*, ipc::Message*);
};

const Target kTargets[] = {
    {&RendererToMainIpc::Info_, &Dispatch<RendererToMainIpc>},
    {&MainToRendererIpc::Info_, &Dispatch<MainToRendererIpc>},
    {&SuggestionAcceptIpc::Info_, &Dispatch<SuggestionAcceptIpc>},
    {&SuggestionPopupIpc::Info_, &Dispatch<SuggestionPopupIpc>},
    {&ContentsUtilityIpc::Info_, &Dispatch<ContentsUtilityIpc>},
    {&UtilityScriptIpc::Info_, &Dispatch<UtilityScriptIpc>},
};

ipc::Message MakeMessage(const std::vector<uint8_t>& bytes, size_t handle_count) {
  std::vector<ipc::PlatformHandle> handles;
  for (size_t i = 0; i < handle_count; ++i)
    handles.emplace_back(open("/dev/null", O_RDWR | O_CLOEXEC));
  return ipc::Message(bytes, std::move(handles));
}

}  // namespace
}  // namespace brindlex

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brindlex;
  if (size < 1)
    return 0;
  const Target& target = kTargets[(data[0] & 7) % std::size(kTargets)];
  const size_t handle_count = (data[0] >> 3) & 3;
  const std::vector<uint8_t> bytes(data + 1, data + size);
  SinkInterfaces sink;

  // Straight to the stub, as if nothing had validated it.
  {
    ipc::Message message = MakeMessage(bytes, handle_count);
    target.dispatch(&sink, &message);
  }
  // The IPC system's order: validation first.
  {
    ipc::Message message = MakeMessage(bytes, handle_count);
    if (ipc::ValidateRequest(target.info(), message).ok()) {
      bool dispatched = target.dispatch(&sink, &message);
      CHECK(dispatched || MayRefuseValidMessage(message.name()))
          << "a validated request was refused: " << message.name();
    }
  }
  {
    ipc::Message message = MakeMessage(bytes, handle_count);
    if (ipc::ValidateResponse(target.info(), message).ok())
      CHECK(ReadAnswer(&message)) << "a validated answer was not read: " << message.name();
  }
  return 0;
}
