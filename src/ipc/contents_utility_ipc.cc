/*
 * Turns calls about a page's first layout, draggable regions and zoom level into IPC messages and
 * back into calls. The proxy builds a parameter record and sends it through its endpoint; the stub
 * picks the method by message id, reads the record and calls the implementation. The tables
 * describe the same records to the IPC system, so a changed id, offset or size has to change in
 * the tables, the proxy and the stub together. Three methods are one-way; the zoom query gets its
 * answer back as a number record.
 */
#include "src/ipc/contents_utility_ipc.h"

#include <utility>

#include "engine/base/logging.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"
#include "src/ipc/interface_encoding.h"

namespace brindlex {
namespace {

using ipc::FieldKind;
using ipc::FieldLayout;
using ipc::RecordLayout;

constexpr FieldLayout kNotifyDraggableRegionsFields[] = {
    {.offset = 8,
     .kind = FieldKind::kList,
     .record = &kDraggableRegionLayout,
     .element = FieldKind::kRecord},
};
// The 8-byte header plus one 8-byte list field make 16; the proxy allocates its record from this
// same size.
constexpr RecordLayout kNotifyDraggableRegionsParams{.size = 16,
                                                     .fields = kNotifyDraggableRegionsFields};

// An entry without a response layout describes a one-way method. GetZoomLevel alone has a response
// and the sync mark.
constexpr ipc::MethodInfo kMethods[] = {
    {.name = "NotifyFirstNonEmptyLayout",
     .id = ContentsUtilityIpc::kNotifyFirstNonEmptyLayoutId,
     .params = &kEmptyRecordLayout},
    {.name = "NotifyDraggableRegions",
     .id = ContentsUtilityIpc::kNotifyDraggableRegionsId,
     .params = &kNotifyDraggableRegionsParams},
    {.name = "SetTemporaryZoom",
     .id = ContentsUtilityIpc::kSetTemporaryZoomId,
     .params = &kNumberRecordLayout},
    {.name = "GetZoomLevel",
     .id = ContentsUtilityIpc::kGetZoomLevelId,
     .params = &kEmptyRecordLayout,
     .response = &kNumberRecordLayout,
     .sync = true},
};
constexpr ipc::InterfaceInfo kInfo{.name = ContentsUtilityIpc::Name_, .methods = kMethods};

// The names are spelled out in full here, not built from Name_, so renaming the interface or a
// method means editing these strings too. Each hash is a template argument and is therefore
// computed at compile time.
constexpr MethodHashEntry kMethodHashes[] = {
    {ContentsUtilityIpc::kNotifyFirstNonEmptyLayoutId,
     &ReturnMethodHash<HashMethodName(
         "brindlex.ipc.ContentsUtilityIpc.NotifyFirstNonEmptyLayout")>},
    {ContentsUtilityIpc::kNotifyDraggableRegionsId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.ContentsUtilityIpc.NotifyDraggableRegions")>},
    {ContentsUtilityIpc::kSetTemporaryZoomId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.ContentsUtilityIpc.SetTemporaryZoom")>},
    {ContentsUtilityIpc::kGetZoomLevelId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.ContentsUtilityIpc.GetZoomLevel")>},
};

}  // namespace

const ipc::InterfaceInfo& ContentsUtilityIpc::Info_() {
  return kInfo;
}

MethodHashRoutine ContentsUtilityIpc::MessageToMethodInfo_(uint32_t message_id) {
  return FindMethodHashRoutine(kMethodHashes, message_id);
}

// The stub calls the callback form, so an implementation needs no override of this one. `level` is
// left unwritten.
bool ContentsUtilityIpc::GetZoomLevel(double* level) {
  NOTREACHED() << "only proxies make synchronous calls ";
  return false;
}

void ContentsUtilityIpcProxy::NotifyFirstNonEmptyLayout() {
  SendOneWay(client_, ipc::MessageBuilder(kNotifyFirstNonEmptyLayoutId, 0, kEmptyRecordSize));
}

// Offset 8 must agree with the field table above and with the read in Accept. The builder is moved
// away only after the list has been written through `params`.
void ContentsUtilityIpcProxy::NotifyDraggableRegions(std::vector<DraggableRegion> regions) {
  ipc::MessageBuilder builder(kNotifyDraggableRegionsId, 0, kNotifyDraggableRegionsParams.size);
  ipc::RecordWriter params = builder.payload();
  WriteDraggableRegions(params, 8, regions);
  SendOneWay(client_, std::move(builder));
}

void ContentsUtilityIpcProxy::SetTemporaryZoom(double level) {
  ipc::MessageBuilder builder(kSetTemporaryZoomId, 0, kSingleFieldRecordSize);
  ipc::RecordWriter params = builder.payload();
  WriteNumberRecord(params, level);
  SendOneWay(client_, std::move(builder));
}

void ContentsUtilityIpcProxy::GetZoomLevel(GetZoomLevelCallback callback) {
  SendCall(client_,
           ipc::MessageBuilder(kGetZoomLevelId, ipc::kMessageExpectsResponse, kEmptyRecordSize),
           &ReadNumberRecord, std::move(callback));
}

// Uses the same id as the callback form and differs in the added sync flag, so both forms reach
// the stub's AcceptWithResponder.
bool ContentsUtilityIpcProxy::GetZoomLevel(double* level) {
  return SendSyncCall(
      client_,
      ipc::MessageBuilder(kGetZoomLevelId, ipc::kMessageExpectsResponse | ipc::kMessageIsSync,
                          kEmptyRecordSize),
      &ReadNumberRecord, level);
}

// GetZoomLevel's id falls to the default case here, because a call that needs an answer cannot be
// served without a responder.
bool ContentsUtilityIpcStub::Accept(ContentsUtilityIpc* impl, ipc::Message* message) {
  ipc::RecordReader params = ipc::RecordReader::ForPayload(message);
  switch (message->name()) {
    case ContentsUtilityIpc::kNotifyFirstNonEmptyLayoutId:
      impl->NotifyFirstNonEmptyLayout();
      return true;
    case ContentsUtilityIpc::kNotifyDraggableRegionsId: {
      std::vector<DraggableRegion> regions;
      // The whole list is read before the call, so one bad region rejects the message and the
      // implementation sees none of them.
      if (!ReadDraggableRegions(params, 8, &regions))
        return false;
      impl->NotifyDraggableRegions(std::move(regions));
      return true;
    }
    case ContentsUtilityIpc::kSetTemporaryZoomId: {
      double level = 0;
      if (!ReadNumberRecord(params, &level))
        return false;
      impl->SetTemporaryZoom(level);
      return true;
    }
    default:
      return false;
  }
}

bool ContentsUtilityIpcStub::AcceptWithResponder(ContentsUtilityIpc* impl,
                                                 ipc::Message* message,
                                                 ipc::Responder responder) {
  // The id is checked before the responder is moved into a callback.
  if (message->name() != ContentsUtilityIpc::kGetZoomLevelId)
    return false;
  // The callback argument selects the asynchronous overload. The callback owns the responder and
  // writes the level into a 16-byte record when it is run.
  impl->GetZoomLevel(
      MakeAnswerCallback(std::move(responder), kSingleFieldRecordSize, &WriteNumberRecord));
  return true;
}

}  // namespace brindlex
