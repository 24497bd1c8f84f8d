// Feeds arbitrary bytes to the message validator and, for what passes, to the record readers.
// Besides crashes and out-of-bounds reads it checks one promise: a message the validator accepts
// is one whose every field the readers can read (handles aside, which raw bytes cannot carry).
//
// The first byte picks how many (dummy) handles the message claims to carry, so that handle
// index checks are reached; the rest is the message.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/logging.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/record_reader.h"

namespace {

using ipc::FieldKind;
using ipc::FieldLayout;
using ipc::RecordLayout;

// A record that points to itself: nesting without end, as far as the bytes go.
extern const RecordLayout kNodeRecord;
constexpr FieldLayout kNodeFields[] = {
    {.offset = 8, .kind = FieldKind::kNumber},
    {.offset = 16, .kind = FieldKind::kRecord, .record = &kNodeRecord, .nullable = true},
};
constexpr RecordLayout kNodeRecord{.size = 24, .fields = kNodeFields};

constexpr FieldLayout kRectFields[] = {
    {.offset = 8, .kind = FieldKind::kNumber},
    {.offset = 12, .kind = FieldKind::kNumber},
    {.offset = 16, .kind = FieldKind::kNumber},
    {.offset = 20, .kind = FieldKind::kNumber},
};
constexpr RecordLayout kRectRecord{.size = 24, .fields = kRectFields};
constexpr FieldLayout kRegionFields[] = {
    {.offset = 8, .kind = FieldKind::kBool},
    {.offset = 16, .kind = FieldKind::kRecord, .record = &kRectRecord},
};
constexpr RecordLayout kRegionRecord{.size = 24, .fields = kRegionFields};

// Every kind of field once.
constexpr FieldLayout kAllKindsFields[] = {
    {.offset = 8, .kind = FieldKind::kBool},
    {.offset = 16, .kind = FieldKind::kText},
    {.offset = 24, .kind = FieldKind::kText16},
    {.offset = 32, .kind = FieldKind::kBytes},
    {.offset = 40, .kind = FieldKind::kList, .element = FieldKind::kText},
    {.offset = 48,
     .kind = FieldKind::kList,
     .record = &kRegionRecord,
     .element = FieldKind::kRecord},
    {.offset = 56, .kind = FieldKind::kList, .element = FieldKind::kText16},
    {.offset = 64, .kind = FieldKind::kHandle, .nullable = true},
    {.offset = 72, .kind = FieldKind::kInterfaceEndpoint, .nullable = true},
    {.offset = 80, .kind = FieldKind::kRecord, .record = &kNodeRecord, .nullable = true},
};
constexpr RecordLayout kAllKindsRecord{.size = 88, .fields = kAllKindsFields};

constexpr ipc::MethodInfo kMethods[] = {
    {.name = "AllKinds", .id = 1, .params = &kAllKindsRecord, .response = &kAllKindsRecord},
    {.name = "Node", .id = 2, .params = &kNodeRecord},
    {.name = "SyncRegion",
     .id = 3,
     .params = &kRegionRecord,
     .response = &kRegionRecord,
     .sync = true},
};
constexpr ipc::InterfaceInfo kInfo{.name = "brindlex.fuzz.AllKinds", .methods = kMethods};

void ReadEverything(ipc::Message* message) {
  ipc::RecordReader params = ipc::RecordReader::ForPayload(message);
  CHECK(params.is_valid());
  if (message->name() != 1)
    return;
  std::string text;
  std::u16string text16;
  std::vector<uint8_t> bytes;
  CHECK(params.ReadText(16, &text));
  CHECK(params.ReadText16(24, &text16));
  CHECK(params.ReadBytes(32, &bytes));
  ipc::ListReader list;
  CHECK(params.ReadList(40, &list));
  for (size_t i = 0; i < list.size(); ++i)
    CHECK(list.ReadText(i, &text));
  CHECK(params.ReadList(48, &list));
  for (size_t i = 0; i < list.size(); ++i) {
    ipc::RecordReader region, rect;
    CHECK(list.ReadRecord(i, &region));
    CHECK(region.ReadRecord(16, &rect));
  }
  CHECK(params.ReadList(56, &list));
  for (size_t i = 0; i < list.size(); ++i)
    CHECK(list.ReadText16(i, &text16));
  ipc::RecordReader node = params;
  uint32_t field = 80;
  while (!node.IsNull(field)) {
    ipc::RecordReader next;
    CHECK(node.ReadRecord(field, &next));
    node = next;
    field = 16;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  size_t handle_count = data[0] % 4;
  std::vector<uint8_t> bytes(data + 1, data + size);
  std::vector<ipc::PlatformHandle> handles;
  for (size_t i = 0; i < handle_count; ++i)
    handles.emplace_back(open("/dev/null", O_RDONLY | O_CLOEXEC));
  ipc::Message message(std::move(bytes), std::move(handles));

  ipc::ValidateMessageHeader(message);
  ipc::ValidationResult request = ipc::ValidateRequest(kInfo, message);
  ipc::ValidationResult response = ipc::ValidateResponse(kInfo, message);
  CHECK(request.ok() || request.error != ipc::ValidationError::kNone);
  if (request.ok() || response.ok())
    ReadEverything(&message);
  return 0;
}
