/*
 * The two ends of a one-message interface: the proxy packs a TlsConfig into a fixed record plus a
 * byte list and sends it, and the stub checks such a record, rebuilds the TlsConfig and calls the
 * implementation. Writer, reader and layout table share the same offset constants, so the ends
 * agree on where each field lies. The stub dispatches only after the whole configuration has been
 * read, so a refused record never reaches the implementation in part.
 */
#include "engine/net/tls_config_client.h"

#include <span>
#include <utility>
#include <vector>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/record_reader.h"

namespace net {
namespace {

using ipc::FieldKind;

constexpr uint32_t kVersionMinField = 8;
constexpr uint32_t kVersionMaxField = 12;
constexpr uint32_t kDisabledSuitesField = 16;

constexpr ipc::FieldLayout kConfigFields[] = {
    {.offset = kVersionMinField, .kind = FieldKind::kNumber},
    {.offset = kVersionMaxField, .kind = FieldKind::kNumber},
    {.offset = kDisabledSuitesField, .kind = FieldKind::kBytes},
};
// The two numbers fill 8 to 16, and the bytes field has the last 8 bytes, 16 to 24.
constexpr ipc::RecordLayout kConfigParams{.size = 24, .fields = kConfigFields};

constexpr ipc::MethodInfo kMethods[] = {
    {.name = "OnTlsConfigUpdated",
     .id = TlsConfigClient::kOnTlsConfigUpdatedId,
     .params = &kConfigParams},
};
constexpr ipc::InterfaceInfo kInfo{.name = TlsConfigClient::Name_, .methods = kMethods};

// The range check precedes the cast, so a number from the peer never becomes a value outside the
// enum; on false, `version` is left untouched.
bool ReadVersion(int32_t number, TlsVersion* version) {
  if (!IsTlsVersionNumber(number))
    return false;
  *version = static_cast<TlsVersion>(number);
  return true;
}

}  // namespace

const ipc::InterfaceInfo& TlsConfigClient::Info_() {
  return kInfo;
}

void TlsConfigClientProxy::OnTlsConfigUpdated(const TlsConfig& config) {
  ipc::MessageBuilder builder(kOnTlsConfigUpdatedId, 0, kConfigParams.size);
  ipc::RecordWriter params = builder.payload();
  params.SetInt32(kVersionMinField, static_cast<int32_t>(config.version_min));
  params.SetInt32(kVersionMaxField, static_cast<int32_t>(config.version_max));
  std::vector<uint8_t> suites;
  suites.reserve(config.disabled_cipher_suites.size() * 2);
  // Low byte first whatever the host's byte order: 0xc02b is sent as 2b c0.
  for (uint16_t suite : config.disabled_cipher_suites) {
    suites.push_back(static_cast<uint8_t>(suite & 0xff));
    suites.push_back(static_cast<uint8_t>(suite >> 8));
  }
  params.SetBytes(kDisabledSuitesField, suites);
  ipc::Message message = std::move(builder).Finish();
  client_->SendMessage(&message);
}

bool TlsConfigClientStub::Accept(TlsConfigClient* impl, ipc::Message* message) {
  if (message->name() != TlsConfigClient::kOnTlsConfigUpdatedId)
    return false;
  ipc::RecordReader params = ipc::RecordReader::ForPayload(message);
  TlsConfig config;
  std::span<const uint8_t> suites;
  if (!ReadVersion(params.GetInt32(kVersionMinField), &config.version_min) ||
      !ReadVersion(params.GetInt32(kVersionMaxField), &config.version_max) ||
      !params.ReadBytesView(kDisabledSuitesField, &suites) || suites.size() % 2 != 0) {
    return false;
  }
  config.disabled_cipher_suites.reserve(suites.size() / 2);
  // The even count checked above keeps i + 1 in range; 2b c0 reads back as 0x2b | 0xc000 = 0xc02b.
  for (size_t i = 0; i < suites.size(); i += 2)
    config.disabled_cipher_suites.push_back(static_cast<uint16_t>(suites[i] | suites[i + 1] << 8));
  impl->OnTlsConfigUpdated(config);
  return true;
}

bool TlsConfigClientStub::AcceptWithResponder(TlsConfigClient* impl,
                                              ipc::Message* message,
                                              ipc::Responder responder) {
  // The interface's one method does not answer.
  return false;
}

}  // namespace net
