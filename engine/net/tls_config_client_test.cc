/*
 * Tests the TLS configuration message at two levels: through a bound remote and receiver, where
 * proxy and stub must agree, and by handing hand-built records straight to the stub. A recording
 * implementation keeps each configuration it is given, so the tests can check both what arrived
 * and that nothing did.
 */
#include "engine/net/tls_config_client.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ipc/message_builder.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"

namespace net {
namespace {

class RecordingClient : public TlsConfigClient {
 public:
  void OnTlsConfigUpdated(const TlsConfig& config) override { configs.push_back(config); }
  std::vector<TlsConfig> configs;
};

using TlsConfigClientTest = ipc::test::IpcTest;

TEST_F(TlsConfigClientTest, AConfigurationCrossesThePipeWhole) {
  RecordingClient client;
  ipc::Receiver<TlsConfigClient> receiver(&client);
  ipc::Remote<TlsConfigClient> remote;
  receiver.Bind(remote.BindNewPipeAndPassReceiver());

  TlsConfig narrowed;
  narrowed.version_min = TlsVersion::kTls13;
  narrowed.version_max = TlsVersion::kTls13;
  // Both bytes of each number matter.
  narrowed.disabled_cipher_suites = {0x1301, 0xc02b, 0x00ff, 0xff00};
  remote->OnTlsConfigUpdated(narrowed);
  // A default configuration after a narrowed one shows that nothing of the first message carries
  // over into the second.
  remote->OnTlsConfigUpdated(TlsConfig());
  // Delivery is asynchronous, so the test runs until both have arrived; the indexing below depends
  // on it.
  ASSERT_TRUE(RunUntil([&] { return client.configs.size() == 2; }));
  EXPECT_EQ(client.configs[0], narrowed);
  EXPECT_EQ(client.configs[1], TlsConfig());
}

// What a peer could send: versions the engine does not number and a torn list of suites.
TEST_F(TlsConfigClientTest, RecordsThatCannotBeReadAreRefused) {
  // Each refused row breaks a single rule and keeps the rest valid, so a failure points at one
  // check.
  struct Case {
    const char* what;
    int32_t version_min;
    int32_t version_max;
    std::vector<uint8_t> suite_bytes;
    bool accepted;
  } cases[] = {
      {"a good record", 0, 1, {0x01, 0x13}, true},
      {"a lowest version below the first", -1, 1, {}, false},
      {"a highest version past the last", 0, 2, {}, false},
      {"an odd count of suite bytes", 0, 1, {0x01, 0x13, 0x02}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // Id aside, size and offsets are literals here, so a layout change in the implementation shows
    // up as a failure.
    ipc::MessageBuilder builder(TlsConfigClient::kOnTlsConfigUpdatedId, 0, 24);
    ipc::RecordWriter params = builder.payload();
    params.SetInt32(8, test.version_min);
    params.SetInt32(12, test.version_max);
    params.SetBytes(16, test.suite_bytes);
    ipc::Message message = std::move(builder).Finish();
    RecordingClient client;
    EXPECT_EQ(TlsConfigClientStub::Accept(&client, &message), test.accepted);
    EXPECT_EQ(client.configs.size(), test.accepted ? 1u : 0u);
  }
}

}  // namespace
}  // namespace net
