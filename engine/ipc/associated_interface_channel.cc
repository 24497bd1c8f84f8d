/*
 * Carries requests for named interfaces as one-way messages on the pipe's primary endpoint.
 * GetRemoteAssociatedInterface writes a name and an endpoint into a record and sends it through
 * client_; at the other end ProviderStub reads them back and passes them to the registry. Each
 * channel does both jobs, since client_ is also given the stub.
 */
#include "engine/ipc/associated_interface_channel.h"

#include <utility>

#include "engine/ipc/interface_router.h"
#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"

namespace ipc {
namespace {

constexpr uint32_t kGetAssociatedInterfaceId = 0x4a1c7e01;

// The offsets here must agree with those used in Accept and GetRemoteAssociatedInterface: the name
// at 8, the endpoint at 16, 24 bytes in all.
constexpr FieldLayout kGetAssociatedInterfaceFields[] = {
    {.offset = 8, .kind = FieldKind::kText},
    {.offset = 16, .kind = FieldKind::kAssociatedEndpoint},
};
constexpr RecordLayout kGetAssociatedInterfaceParams{.size = 24,
                                                     .fields = kGetAssociatedInterfaceFields};
constexpr MethodInfo kProviderMethods[] = {
    {.name = "GetAssociatedInterface",
     .id = kGetAssociatedInterfaceId,
     .params = &kGetAssociatedInterfaceParams},
};
constexpr InterfaceInfo kProviderInfo{.name = AssociatedInterfaceChannel::kProviderInterfaceName,
                                      .methods = kProviderMethods};

}  // namespace

class AssociatedInterfaceChannel::ProviderStub : public MessageReceiverWithResponder {
 public:
  explicit ProviderStub(AssociatedInterfaceRegistry* registry) : registry_(registry) {}

  // Returns false for an unknown method id or a record that cannot be read; once the registry has
  // been called it returns true, whatever became of the name.
  bool Accept(Message* message) override {
    if (message->name() != kGetAssociatedInterfaceId)
      return false;
    RecordReader params = RecordReader::ForPayload(message);
    std::string name;
    EndpointHandle handle;
    uint32_t version = 0;
    if (!params.ReadText(8, &name) || !params.TakeAssociatedEndpoint(16, &handle, &version))
      return false;
    registry_->TryBind(name, std::move(handle));
    return true;
  }

  // The one method here has no reply, so a message that expects one is refused.
  bool AcceptWithResponder(Message* message, Responder responder) override { return false; }

 private:
  AssociatedInterfaceRegistry* const registry_;
};

AssociatedInterfaceChannel::AssociatedInterfaceChannel(
    MessagePipeHandle pipe,
    Side side,
    std::shared_ptr<base::SequencedTaskRunner> task_runner)
    : stub_(std::make_unique<ProviderStub>(&registry_)) {
  // The side picks the half of the id space this end allocates from, so the two ends must differ
  // to avoid handing out the same id.
  std::shared_ptr<InterfaceRouter> router =
      InterfaceRouter::Create(std::move(pipe),
                              side == Side::kFirst ? InterfaceRouter::IdNamespace::kLower
                                                   : InterfaceRouter::IdNamespace::kUpper,
                              std::move(task_runner));
  client_ = std::make_unique<InterfaceEndpointClient>(router->CreatePrimaryEndpoint(), stub_.get(),
                                                      &kProviderInfo);
}

// Defined here because destroying stub_ needs the complete ProviderStub. Members go in reverse
// order: client_ before the stub it uses, and the stub before registry_.
AssociatedInterfaceChannel::~AssociatedInterfaceChannel() = default;

void AssociatedInterfaceChannel::GetRemoteAssociatedInterface(const std::string& name,
                                                              EndpointHandle receiver) {
  MessageBuilder builder(kGetAssociatedInterfaceId, 0, kGetAssociatedInterfaceParams.size);
  RecordWriter params = builder.payload();
  params.SetText(8, name);
  params.SetAssociatedEndpoint(16, std::move(receiver), 0);
  Message message = std::move(builder).Finish();
  client_->SendMessage(&message);
}

void AssociatedInterfaceChannel::set_disconnect_handler(base::OnceClosure handler) {
  client_->set_disconnect_handler(std::move(handler));
}

bool AssociatedInterfaceChannel::is_connected() const {
  return !client_->peer_closed();
}

}  // namespace ipc
