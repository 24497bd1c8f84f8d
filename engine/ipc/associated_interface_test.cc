// Associated interfaces on one frame channel: order across interfaces, calls held until the far
// side binds, refusal of unknown names, and the channel's end disconnecting them all.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ipc/associated_interface_channel.h"
#include "engine/ipc/binder_registry.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/testing/echo_service.h"
#include "engine/ipc/testing/ipc_test_base.h"
#include "gtest/gtest.h"

namespace ipc::test {
namespace {

// A second name for the same EchoService interface, so that one channel can carry two separately
// bound endpoints of it.
constexpr char kSecondName[] = "brindlex.test.SecondEcho";

// Two ends of one frame channel in this process; the far side's binders record every Log as
// (interface, value) in one list, so that order across interfaces shows.
class AssociatedInterfaceTest : public IpcTest {
 public:
  AssociatedInterfaceTest() {
    MessagePipe pipe;
    near_ = std::make_unique<AssociatedInterfaceChannel>(std::move(pipe.handle0),
                                                         AssociatedInterfaceChannel::Side::kFirst);
    far_ = std::make_unique<AssociatedInterfaceChannel>(std::move(pipe.handle1),
                                                        AssociatedInterfaceChannel::Side::kSecond);
    // Each callback carries its interface number, 1 or 2, and that is all that tells the two
    // implementations apart in log_.
    first_impl_.set_on_message(
        base::BindRepeating(&AssociatedInterfaceTest::Record, this, 1, &first_impl_));
    second_impl_.set_on_message(
        base::BindRepeating(&AssociatedInterfaceTest::Record, this, 2, &second_impl_));
  }

  // Takes the value from the end of the implementation's own list, so it depends on the callback
  // running after the value was added there.
  void Record(int interface, EchoServiceImpl* impl) {
    log_.emplace_back(interface, impl->logged().back());
  }

  void RegisterBinders() {
    far_->registry()->Add<EchoService>(base::BindRepeating(
        [](AssociatedInterfaceTest* test, PendingAssociatedReceiver<EchoService> receiver) {
          test->first_.Add(&test->first_impl_, std::move(receiver));
        },
        this));
    // Uses the untyped form, which takes a name and a raw handle, because the typed one above goes
    // by EchoService itself; the handle is wrapped into a typed receiver by hand.
    far_->registry()->Add(kSecondName,
                          base::BindRepeating(
                              [](AssociatedInterfaceTest* test, EndpointHandle handle) {
                                test->second_.Add(
                                    &test->second_impl_,
                                    PendingAssociatedReceiver<EchoService>(std::move(handle)));
                              },
                              this));
  }

  std::unique_ptr<AssociatedInterfaceChannel> near_;
  std::unique_ptr<AssociatedInterfaceChannel> far_;
  EchoServiceImpl first_impl_;
  EchoServiceImpl second_impl_;
  // Declared after the implementations they point to, so the receiver sets are destroyed before
  // them.
  AssociatedReceiverSet<EchoService> first_;
  AssociatedReceiverSet<EchoService> second_;
  std::vector<std::pair<int, int32_t>> log_;
};

TEST_F(AssociatedInterfaceTest, InterleavedMessagesKeepTheirOrderAcrossInterfaces) {
  RegisterBinders();
  AssociatedRemote<EchoService> first, second;
  near_->GetInterface(&first);
  near_->GetRemoteAssociatedInterface(kSecondName,
                                      second.BindNewEndpointAndPassReceiver().PassHandle());
  std::vector<std::pair<int, int32_t>> expected;
  // 7 leaves remainder 1 when divided by 3, so multiples of 3 go to the second interface and the
  // rest to the first: 0 to second, 1 and 2 to first, 3 to second.
  for (int32_t i = 0; i < 200; ++i) {
    // An irregular interleaving, so that a per-interface queue would show.
    bool to_first = (i * 7) % 3 != 0;
    (to_first ? first : second)->Log(i);
    expected.emplace_back(to_first ? 1 : 2, i);
  }
  // Waits for the full count first, so that the comparison below covers order and not late
  // arrival.
  ASSERT_TRUE(RunUntil([&] { return log_.size() == expected.size(); }));
  EXPECT_EQ(log_, expected);
}

TEST_F(AssociatedInterfaceTest, CallsMadeBeforeTheRequestWaitAndFollowIt) {
  RegisterBinders();
  AssociatedRemote<EchoService> remote;
  // Keeps the receiving end here, unsent, so that the calls below are made on an endpoint the far
  // side has not heard of.
  PendingAssociatedReceiver<EchoService> receiver = remote.BindNewEndpointAndPassReceiver();
  remote->Log(1);
  std::string answer;
  remote->Echo(
      "early",
      base::BindOnce([](std::string* out, const std::string& text) { *out = text; }, &answer));
  remote->Log(2);
  // Gives the calls every chance to arrive; the empty log then shows that they wait for the
  // request.
  RunUntilIdle();
  EXPECT_TRUE(log_.empty());
  near_->GetRemoteAssociatedInterface(EchoService::Name_, receiver.PassHandle());
  // Echo adds nothing to log_, so its answer is waited for separately from the two Log values.
  ASSERT_TRUE(RunUntil([&] { return log_.size() == 2 && !answer.empty(); }));
  EXPECT_EQ(log_, (std::vector<std::pair<int, int32_t>>{{1, 1}, {1, 2}}));
  EXPECT_EQ(answer, "early");
}

TEST_F(AssociatedInterfaceTest, MessagesAreHeldUntilTheFarSideBinds) {
  // Stands in for a far side that accepts the request but does not bind yet: the binder only
  // stores the receiver.
  std::vector<PendingAssociatedReceiver<EchoService>> kept;
  far_->registry()->Add<EchoService>(base::BindRepeating(
      [](std::vector<PendingAssociatedReceiver<EchoService>>* kept,
         PendingAssociatedReceiver<EchoService> receiver) { kept->push_back(std::move(receiver)); },
      &kept));
  AssociatedRemote<EchoService> held, other;
  near_->GetInterface(&held);
  // Registered by hand and not through RegisterBinders, whose EchoService binder would bind the
  // first interface at once.
  far_->registry()->Add(kSecondName, base::BindRepeating(
                                         [](AssociatedInterfaceTest* test, EndpointHandle handle) {
                                           test->second_.Add(&test->second_impl_,
                                                             PendingAssociatedReceiver<EchoService>(
                                                                 std::move(handle)));
                                         },
                                         this));
  near_->GetRemoteAssociatedInterface(kSecondName,
                                      other.BindNewEndpointAndPassReceiver().PassHandle());
  for (int32_t i = 0; i < 5; ++i)
    held->Log(i);
  // Sent after the five held calls, yet expected as the first entry in log_.
  other->Log(100);
  // The bound interface is not held up by the one waiting.
  ASSERT_TRUE(RunUntil([&] { return log_.size() == 1 && kept.size() == 1; }));
  EXPECT_EQ(log_[0], (std::pair<int, int32_t>{2, 100}));

  // Binding the stored receiver releases the held calls, so log_ grows from 1 entry to 6, with
  // values 0 to 4 at indexes 1 to 5.
  first_.Add(&first_impl_, std::move(kept[0]));
  ASSERT_TRUE(RunUntil([&] { return log_.size() == 6; }));
  for (int32_t i = 0; i < 5; ++i)
    EXPECT_EQ(log_[1 + i], (std::pair<int, int32_t>{1, i}));
}

TEST_F(AssociatedInterfaceTest, UnknownNameClosesTheEndWithAReason) {
  AssociatedRemote<EchoService> remote;
  // No binder was registered in this test, so the far side has nothing under this name.
  near_->GetInterface(&remote);
  std::optional<DisconnectReason> reason;
  bool called = false;
  remote.set_disconnect_with_reason_handler(base::BindOnce(
      [](bool* called, std::optional<DisconnectReason>* out,
         const std::optional<DisconnectReason>& reason) {
        *called = true;
        *out = reason;
      },
      &called, &reason));
  ASSERT_TRUE(RunUntil([&] { return called; }));
  ASSERT_TRUE(reason.has_value());
  EXPECT_EQ(reason->custom_reason, kUnknownInterfaceReason);
  // The description ends with the requested name, which tells the caller which interface was
  // refused.
  EXPECT_EQ(reason->description, std::string(kUnknownInterfaceDescription) + EchoService::Name_);
  // The channel itself stays up.
  EXPECT_TRUE(near_->is_connected());
}

TEST_F(AssociatedInterfaceTest, ClosingTheChannelDisconnectsEveryInterface) {
  RegisterBinders();
  AssociatedRemote<EchoService> first, second;
  near_->GetInterface(&first);
  near_->GetRemoteAssociatedInterface(kSecondName,
                                      second.BindNewEndpointAndPassReceiver().PassHandle());
  int disconnected = 0;
  first.set_disconnect_handler(base::BindOnce([](int* count) { ++*count; }, &disconnected));
  second.set_disconnect_handler(base::BindOnce([](int* count) { ++*count; }, &disconnected));
  first->Log(1);
  second->Log(2);
  // Both values have arrived, so both interfaces are bound before the channel closes, and the
  // disconnects below are not refusals of a request.
  ASSERT_TRUE(RunUntil([&] { return log_.size() == 2; }));
  // Destroying the far channel closes the pipe. Each handler runs at most once, so a count of 2
  // means that both remotes were told.
  far_.reset();
  ASSERT_TRUE(RunUntil([&] { return disconnected == 2; }));
  EXPECT_FALSE(near_->is_connected());
}

TEST_F(AssociatedInterfaceTest, ClosingOneInterfaceLeavesTheOthers) {
  RegisterBinders();
  AssociatedRemote<EchoService> first, second;
  near_->GetInterface(&first);
  near_->GetRemoteAssociatedInterface(kSecondName,
                                      second.BindNewEndpointAndPassReceiver().PassHandle());
  first->Log(1);
  // Makes sure the first receiver is really in its set, so that finding the set empty later proves
  // it was removed.
  ASSERT_TRUE(RunUntil([&] { return first_.size() == 1 && log_.size() == 1; }));
  first.ResetWithReason(3, "first is done");
  second->Log(2);
  // The second value was sent after the reset, so its arrival shows that the channel still
  // delivers once one of its interfaces has gone.
  ASSERT_TRUE(RunUntil([&] { return first_.empty() && log_.size() == 2; }));
  EXPECT_TRUE(second.is_connected());
}

}  // namespace
}  // namespace ipc::test
