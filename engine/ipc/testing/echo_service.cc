/*
 * Carries calls on a small test interface from a proxy to an implementation and their answers
 * back. A proxy method packs its arguments into a message and gives it to the endpoint client,
 * with a response forwarder when an answer is due. The stub picks the method by message id, reads
 * the arguments and calls the implementation, handing it a callback that owns the responder where
 * an answer is expected; running that callback sends the answer. Writers, readers and layout
 * tables share the same field offsets, so they have to change together.
 */
#include "engine/ipc/testing/echo_service.h"

#include <unistd.h>

#include <memory>
#include <utility>

#include "engine/base/logging.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"

namespace ipc::test {
namespace {

// Offsets count from the start of the record, whose first 8 bytes are its header, so the first
// field sits at 8. One 8-byte slot after the header gives a size of 16; Log's 32-bit value uses
// only half of its slot.
constexpr FieldLayout kLogFields[] = {{.offset = 8, .kind = FieldKind::kNumber}};
constexpr RecordLayout kLogParams{.size = 16, .fields = kLogFields};
constexpr FieldLayout kTextFields[] = {{.offset = 8, .kind = FieldKind::kText}};
constexpr RecordLayout kTextRecord{.size = 16, .fields = kTextFields};
constexpr FieldLayout kFileFields[] = {{.offset = 8, .kind = FieldKind::kHandle}};
constexpr RecordLayout kFileParams{.size = 16, .fields = kFileFields};
constexpr RecordLayout kEmptyRecord{.size = 8};
constexpr FieldLayout kBlobFields[] = {{.offset = 8, .kind = FieldKind::kBytes}};
constexpr RecordLayout kBlobParams{.size = 16, .fields = kBlobFields};

// Rows follow the ordinals 0 to 6. A row with a response layout belongs to a method handled in
// AcceptWithResponder(); the two without one, Log and Blob, are handled in Accept().
constexpr MethodInfo kMethods[] = {
    {.name = "Log", .id = EchoService::kLogId, .params = &kLogParams},
    {.name = "Echo", .id = EchoService::kEchoId, .params = &kTextRecord, .response = &kTextRecord},
    {.name = "EchoSync",
     .id = EchoService::kEchoSyncId,
     .params = &kTextRecord,
     .response = &kTextRecord,
     .sync = true},
    {.name = "ReadFile",
     .id = EchoService::kReadFileId,
     .params = &kFileParams,
     .response = &kTextRecord},
    {.name = "Noop",
     .id = EchoService::kNoopId,
     .params = &kEmptyRecord,
     .response = &kEmptyRecord},
    {.name = "NoopSync",
     .id = EchoService::kNoopSyncId,
     .params = &kEmptyRecord,
     .response = &kEmptyRecord,
     .sync = true},
    {.name = "Blob", .id = EchoService::kBlobId, .params = &kBlobParams},
};
constexpr InterfaceInfo kInfo{.name = EchoService::Name_, .methods = kMethods};

Message TextMessage(uint32_t id, uint32_t flags, const std::string& text) {
  MessageBuilder builder(id, flags, kTextRecord.size);
  builder.payload().SetText(8, text);
  return std::move(builder).Finish();
}

// Reads a text answer and runs `callback` with it.
bool ForwardText(EchoService::TextCallback callback, Message* message) {
  std::string text;
  if (!RecordReader::ForPayload(message).ReadText(8, &text))
    return false;
  std::move(callback).Run(text);
  return true;
}

bool ForwardNothing(base::OnceClosure callback, Message* message) {
  std::move(callback).Run();
  return true;
}

// Bound with its responder by the stub to form the callback an implementation receives. The
// responder travels inside that callback, so the answer can be sent long after the stub has
// returned.
void SendText(Responder responder, const std::string& text) {
  MessageBuilder builder = responder.MakeResponseBuilder(kTextRecord.size);
  builder.payload().SetText(8, text);
  responder.Send(std::move(builder));
}

void SendEmpty(Responder responder) {
  responder.Send(responder.MakeResponseBuilder(kEmptyRecord.size));
}

}  // namespace

const InterfaceInfo& EchoService::Info_() {
  return kInfo;
}

bool EchoService::EchoSync(const std::string& text, std::string* answer) {
  NOTREACHED() << "only proxies make synchronous calls ";
  return false;
}

bool EchoService::NoopSync() {
  NOTREACHED() << "only proxies make synchronous calls ";
  return false;
}

// The segment is a by-value parameter and is destroyed on return, so an implementation reached
// this way may use the view only during the call.
void EchoService::Blob(MessageSegment bytes) {
  Blob(bytes.bytes());
}

void EchoServiceProxy::Log(int32_t value) {
  MessageBuilder builder(kLogId, 0, kLogParams.size);
  builder.payload().SetInt32(8, value);
  Message message = std::move(builder).Finish();
  client_->SendMessage(&message);
}

void EchoServiceProxy::Echo(const std::string& text, TextCallback callback) {
  Message message = TextMessage(kEchoId, kMessageExpectsResponse, text);
  client_->SendMessageWithResponder(
      &message, MakeResponseForwarder(base::BindOnce(&ForwardText, std::move(callback))));
}

// Uses the same message id as the blocking form below but leaves out kMessageIsSync; the answer
// arrives through the callback.
void EchoServiceProxy::EchoSync(const std::string& text, TextCallback callback) {
  Message message = TextMessage(kEchoSyncId, kMessageExpectsResponse, text);
  client_->SendMessageWithResponder(
      &message, MakeResponseForwarder(base::BindOnce(&ForwardText, std::move(callback))));
}

// The answer is read straight into the caller's string through the bound raw pointer, so that
// string must stay alive until the forwarder has run. An unreadable text makes the forwarder
// return false.
bool EchoServiceProxy::EchoSync(const std::string& text, std::string* answer) {
  Message message = TextMessage(kEchoSyncId, kMessageExpectsResponse | kMessageIsSync, text);
  return client_->SendMessageSync(
      &message, MakeResponseForwarder(base::BindOnce(
                    [](std::string* answer, Message* response) {
                      return RecordReader::ForPayload(response).ReadText(8, answer);
                    },
                    answer)));
}

// Ownership of the file moves into the message, so the caller's handle is given up whether or not
// an answer ever comes.
void EchoServiceProxy::ReadFile(PlatformHandle file, TextCallback callback) {
  MessageBuilder builder(kReadFileId, kMessageExpectsResponse, kFileParams.size);
  builder.payload().SetHandle(8, std::move(file));
  Message message = std::move(builder).Finish();
  client_->SendMessageWithResponder(
      &message, MakeResponseForwarder(base::BindOnce(&ForwardText, std::move(callback))));
}

void EchoServiceProxy::Noop(base::OnceClosure callback) {
  Message message = MessageBuilder(kNoopId, kMessageExpectsResponse, 8).Finish();
  client_->SendMessageWithResponder(
      &message, MakeResponseForwarder(base::BindOnce(&ForwardNothing, std::move(callback))));
}

void EchoServiceProxy::NoopSync(base::OnceClosure callback) {
  Message message = MessageBuilder(kNoopSyncId, kMessageExpectsResponse, 8).Finish();
  client_->SendMessageWithResponder(
      &message, MakeResponseForwarder(base::BindOnce(&ForwardNothing, std::move(callback))));
}

bool EchoServiceProxy::NoopSync() {
  Message message =
      MessageBuilder(kNoopSyncId, kMessageExpectsResponse | kMessageIsSync, 8).Finish();
  // An empty answer has nothing to read, so its arrival alone counts as success.
  return client_->SendMessageSync(
      &message, MakeResponseForwarder(base::BindOnce([](Message*) { return true; })));
}

void EchoServiceProxy::Blob(std::span<const uint8_t> bytes) {
  MessageBuilder builder(kBlobId, 0, kBlobParams.size);
  builder.payload().SetBytes(8, bytes);
  Message message = std::move(builder).Finish();
  client_->SendMessage(&message);
}

void EchoServiceProxy::Blob(MessageSegment bytes) {
  MessageBuilder builder(kBlobId, 0, kBlobParams.size);
  builder.payload().AdoptBytes(8, std::move(bytes));
  Message message = std::move(builder).Finish();
  client_->SendMessage(&message);
}

// Handles the methods without an answer. False tells the caller that the message was not
// dispatched, either because its id is not one of these two or because the blob could not be read.
bool EchoServiceStub::Accept(EchoService* impl, Message* message) {
  RecordReader params = RecordReader::ForPayload(message);
  switch (message->name()) {
    case EchoService::kLogId:
      impl->Log(params.GetInt32(8));
      return true;
    case EchoService::kBlobId: {
      // The view points into the message, so the implementation must copy whatever it wants to
      // keep after the call.
      std::span<const uint8_t> bytes;
      if (!params.ReadBytesView(8, &bytes))
        return false;
      impl->Blob(bytes);
      return true;
    }
    default:
      return false;
  }
}

// Handles the methods with an answer. In the paths that return false the responder has not been
// handed to an implementation, and it is destroyed with this call.
bool EchoServiceStub::AcceptWithResponder(EchoService* impl,
                                          Message* message,
                                          Responder responder) {
  RecordReader params = RecordReader::ForPayload(message);
  switch (message->name()) {
    case EchoService::kEchoId:
    case EchoService::kEchoSyncId: {
      std::string text;
      if (!params.ReadText(8, &text))
        return false;
      auto answer = base::BindOnce(&SendText, std::move(responder));
      // Both ids share the decoding above and differ only in the method called, which lets an
      // implementation treat the two separately.
      if (message->name() == EchoService::kEchoId)
        impl->Echo(text, std::move(answer));
      else
        impl->EchoSync(text, std::move(answer));
      return true;
    }
    case EchoService::kReadFileId: {
      // Taking the handle moves it out of the message, so from here on the file is closed by
      // whoever ends up owning it. A missing handle is refused before the implementation sees it.
      PlatformHandle file = params.TakeHandle(8);
      if (!file.is_valid())
        return false;
      impl->ReadFile(std::move(file), base::BindOnce(&SendText, std::move(responder)));
      return true;
    }
    case EchoService::kNoopId:
      impl->Noop(base::BindOnce(&SendEmpty, std::move(responder)));
      return true;
    case EchoService::kNoopSyncId:
      impl->NoopSync(base::BindOnce(&SendEmpty, std::move(responder)));
      return true;
    default:
      return false;
  }
}

EchoServiceImpl::EchoServiceImpl() = default;
EchoServiceImpl::~EchoServiceImpl() = default;

void EchoServiceImpl::Log(int32_t value) {
  // The value is stored before the closure runs, so a test woken by it already finds the value in
  // logged().
  logged_.push_back(value);
  if (on_message_)
    on_message_.Run();
}

void EchoServiceImpl::Echo(const std::string& text, TextCallback callback) {
  // A held callback still owns its responder, so the call stays unanswered until a test runs the
  // callback from held_answers(). Switching holding off again affects later calls only and does
  // not run those already kept.
  if (hold_answers_) {
    held_answers_.push_back(std::move(callback));
    return;
  }
  std::move(callback).Run(text);
}

void EchoServiceImpl::EchoSync(const std::string& text, TextCallback callback) {
  if (hold_answers_) {
    // Goes into the same list as Echo's callbacks, so the list shows the arrival order across both
    // methods.
    held_answers_.push_back(std::move(callback));
    return;
  }
  std::move(callback).Run(text);
}

void EchoServiceImpl::ReadFile(PlatformHandle file, TextCallback callback) {
  std::string contents;
  char buffer[4096];
  ssize_t count;
  // Reads at an explicit offset, the number of bytes gathered so far, so the file's own position,
  // which the sender may share, is neither used nor moved. A 5000-byte file takes reads of 4096 at
  // 0 and 904 at 4096, then a read of 0 that ends the loop. An error ends it too, and the answer
  // is what was read until then.
  while ((count = pread(file.get(), buffer, sizeof(buffer), contents.size())) > 0)
    contents.append(buffer, static_cast<size_t>(count));
  std::move(callback).Run(contents);
}

void EchoServiceImpl::Noop(base::OnceClosure callback) {
  std::move(callback).Run();
}

void EchoServiceImpl::NoopSync(base::OnceClosure callback) {
  std::move(callback).Run();
}

void EchoServiceImpl::Blob(std::span<const uint8_t> bytes) {
  // Only the size is added up and the bytes are not kept, so the view need not outlive the call.
  blob_bytes_ += bytes.size();
  ++blob_count_;
  if (on_message_)
    on_message_.Run();
}

}  // namespace ipc::test
