/*
 * Carries two one-way calls, one that shows a popup with bounds and two text lists and one that
 * hides it, from a proxy to an implementation. Each proxy method builds a message under its own id
 * and sends it through the bound client. The stub switches on that id, rebuilds the arguments in
 * local variables and calls the implementation once all of them have been read. The layout tables,
 * the writes and the reads name the same offsets and have to be kept in step.
 */
#include "src/ipc/suggestion_popup_ipc.h"

#include <utility>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"
#include "src/ipc/interface_encoding.h"

namespace brindlex {
namespace {

using ipc::FieldKind;
using ipc::FieldLayout;
using ipc::RecordLayout;

// Each field takes an 8-byte slot after the first 8 bytes: 8, 16 and 24, which ends the record at
// 32. The two lists have the same layout, so exchanging their offsets on one side only would still
// parse and would swap values with labels.
constexpr FieldLayout kShowSuggestionPopupFields[] = {
    {.offset = 8, .kind = FieldKind::kRecord, .record = &kFloatRectangleLayout},
    {.offset = 16, .kind = FieldKind::kList, .element = FieldKind::kText16},
    {.offset = 24, .kind = FieldKind::kList, .element = FieldKind::kText16},
};
constexpr RecordLayout kShowSuggestionPopupParams{.size = 32, .fields = kShowSuggestionPopupFields};

constexpr ipc::MethodInfo kMethods[] = {
    {.name = "ShowSuggestionPopup",
     .id = SuggestionPopupIpc::kShowSuggestionPopupId,
     .params = &kShowSuggestionPopupParams},
    {.name = "HideSuggestionPopup",
     .id = SuggestionPopupIpc::kHideSuggestionPopupId,
     .params = &kEmptyRecordLayout},
};
constexpr ipc::InterfaceInfo kInfo{.name = SuggestionPopupIpc::Name_, .methods = kMethods};

constexpr MethodHashEntry kMethodHashes[] = {
    {SuggestionPopupIpc::kShowSuggestionPopupId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.SuggestionPopupIpc.ShowSuggestionPopup")>},
    {SuggestionPopupIpc::kHideSuggestionPopupId,
     &ReturnMethodHash<HashMethodName("brindlex.ipc.SuggestionPopupIpc.HideSuggestionPopup")>},
};

}  // namespace

const ipc::InterfaceInfo& SuggestionPopupIpc::Info_() {
  return kInfo;
}

MethodHashRoutine SuggestionPopupIpc::MessageToMethodInfo_(uint32_t message_id) {
  return FindMethodHashRoutine(kMethodHashes, message_id);
}

void SuggestionPopupIpcProxy::ShowSuggestionPopup(const gfx::RectF& bounds,
                                                  const std::vector<std::u16string>& values,
                                                  const std::vector<std::u16string>& labels) {
  ipc::MessageBuilder builder(kShowSuggestionPopupId, 0, kShowSuggestionPopupParams.size);
  // A writer into the builder's own payload, so all fields must be written before the builder is
  // moved into SendOneWay.
  ipc::RecordWriter params = builder.payload();
  WriteFloatRectangle(params, 8, bounds);
  WriteText16List(params, 16, values);
  WriteText16List(params, 24, labels);
  SendOneWay(client_, std::move(builder));
}

void SuggestionPopupIpcProxy::HideSuggestionPopup() {
  SendOneWay(client_, ipc::MessageBuilder(kHideSuggestionPopupId, 0, kEmptyRecordSize));
}

bool SuggestionPopupIpcStub::Accept(SuggestionPopupIpc* impl, ipc::Message* message) {
  switch (message->name()) {
    case SuggestionPopupIpc::kShowSuggestionPopupId: {
      // The arguments are read into locals, and || stops at the first failed read, so impl sees
      // either the complete set or no call.
      ipc::RecordReader params = ipc::RecordReader::ForPayload(message);
      gfx::RectF bounds;
      std::vector<std::u16string> values;
      std::vector<std::u16string> labels;
      if (!ReadFloatRectangle(params, 8, &bounds) || !ReadText16List(params, 16, &values) ||
          !ReadText16List(params, 24, &labels))
        return false;
      impl->ShowSuggestionPopup(bounds, values, labels);
      return true;
    }
    // There are no fields to read, so the id alone decides the dispatch.
    case SuggestionPopupIpc::kHideSuggestionPopupId:
      impl->HideSuggestionPopup();
      return true;
    default:
      return false;
  }
}

bool SuggestionPopupIpcStub::AcceptWithResponder(SuggestionPopupIpc* impl,
                                                 ipc::Message* message,
                                                 ipc::Responder responder) {
  // No method of this interface answers.
  return false;
}

}  // namespace brindlex
