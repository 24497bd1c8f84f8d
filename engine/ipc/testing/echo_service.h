// EchoService: a small interface for the IPC system's own tests and benchmark, written the way
// the runtime's interfaces are: an abstract class, its proxy, its stub and its tables.
//
// Methods (ordinal, id, kind, record; answer):
//   0 Log       0x10000001 no answer   16: 8 i32 value
//   1 Echo      0x10000002 answer      16: 8 text; answer 16: 8 text
//   2 EchoSync  0x10000003 synchronous 16: 8 text; answer 16: 8 text
//   3 ReadFile  0x10000004 answer      16: 8 handle (an open file); answer 16: 8 text (contents)
//   4 Noop      0x10000005 answer      8; answer 8
//   5 NoopSync  0x10000006 synchronous 8; answer 8
//   6 Blob      0x10000007 no answer   16: 8 bytes (the receiver gets a view into the message)
//
// Blob has two sending forms: a view, copied into the message, and an owned buffer, which the
// message adopts (a caller that has its value in a buffer of its own moves it in).
//
// Threading: as any interface: on the sequence its remote or receiver is bound on.
#ifndef ENGINE_IPC_TESTING_ECHO_SERVICE_H_
#define ENGINE_IPC_TESTING_ECHO_SERVICE_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/base/callback.h"
#include "engine/ipc/interface_endpoint_client.h"
#include "engine/ipc/message.h"
#include "engine/ipc/message_segment.h"
#include "engine/ipc/message_validator.h"
#include "engine/ipc/platform_handle.h"
#include "engine/ipc/responder.h"

namespace ipc::test {

class EchoServiceProxy;
class EchoServiceStub;

class EchoService {
 public:
  static constexpr char Name_[] = "brindlex.test.EchoService";
  static const InterfaceInfo& Info_();
  using Proxy_ = EchoServiceProxy;
  using Stub_ = EchoServiceStub;

  enum MessageId : uint32_t {
    kLogId = 0x10000001,
    kEchoId = 0x10000002,
    kEchoSyncId = 0x10000003,
    kReadFileId = 0x10000004,
    kNoopId = 0x10000005,
    kNoopSyncId = 0x10000006,
    kBlobId = 0x10000007,
  };

  using TextCallback = base::OnceCallback<void(const std::string& text)>;

  virtual ~EchoService() = default;
  virtual void Log(int32_t value) = 0;
  virtual void Echo(const std::string& text, TextCallback callback) = 0;
  virtual void EchoSync(const std::string& text, TextCallback callback) = 0;
  // The synchronous form; only proxies implement it.
  virtual bool EchoSync(const std::string& text, std::string* answer);
  virtual void ReadFile(PlatformHandle file, TextCallback callback) = 0;
  virtual void Noop(base::OnceClosure callback) = 0;
  virtual void NoopSync(base::OnceClosure callback) = 0;
  virtual bool NoopSync();
  // Takes a view, so that neither side copies a large value beyond what the encoding needs.
  virtual void Blob(std::span<const uint8_t> bytes) = 0;
  // Moves the buffer into the message; the receiving side still gets a view. Implementations
  // that are not proxies get the view of `bytes`.
  virtual void Blob(MessageSegment bytes);
};

class EchoServiceProxy : public EchoService {
 public:
  explicit EchoServiceProxy(InterfaceEndpointClient* client) : client_(client) {}

  void Log(int32_t value) override;
  void Echo(const std::string& text, TextCallback callback) override;
  void EchoSync(const std::string& text, TextCallback callback) override;
  bool EchoSync(const std::string& text, std::string* answer) override;
  void ReadFile(PlatformHandle file, TextCallback callback) override;
  void Noop(base::OnceClosure callback) override;
  void NoopSync(base::OnceClosure callback) override;
  bool NoopSync() override;
  void Blob(std::span<const uint8_t> bytes) override;
  void Blob(MessageSegment bytes) override;

 private:
  InterfaceEndpointClient* const client_;
};

class EchoServiceStub {
 public:
  static bool Accept(EchoService* impl, Message* message);
  static bool AcceptWithResponder(EchoService* impl, Message* message, Responder responder);
};

// The implementation the tests and the benchmark bind: echoes, records what it is sent.
class EchoServiceImpl : public EchoService {
 public:
  EchoServiceImpl();
  ~EchoServiceImpl() override;

  const std::vector<int32_t>& logged() const { return logged_; }
  size_t blob_bytes() const { return blob_bytes_; }
  size_t blob_count() const { return blob_count_; }
  // Runs after every Log and Blob.
  void set_on_message(base::RepeatingClosure closure) { on_message_ = std::move(closure); }
  // Makes Echo keep its answer callbacks instead of answering.
  void set_hold_answers(bool hold) { hold_answers_ = hold; }
  std::vector<TextCallback>& held_answers() { return held_answers_; }

  // EchoService:
  using EchoService::Blob;
  using EchoService::EchoSync;
  using EchoService::NoopSync;
  void Log(int32_t value) override;
  void Echo(const std::string& text, TextCallback callback) override;
  void EchoSync(const std::string& text, TextCallback callback) override;
  void ReadFile(PlatformHandle file, TextCallback callback) override;
  void Noop(base::OnceClosure callback) override;
  void NoopSync(base::OnceClosure callback) override;
  void Blob(std::span<const uint8_t> bytes) override;

 private:
  std::vector<int32_t> logged_;
  size_t blob_bytes_ = 0;
  size_t blob_count_ = 0;
  base::RepeatingClosure on_message_;
  bool hold_answers_ = false;
  std::vector<TextCallback> held_answers_;
};

}  // namespace ipc::test

#endif  // ENGINE_IPC_TESTING_ECHO_SERVICE_H_
