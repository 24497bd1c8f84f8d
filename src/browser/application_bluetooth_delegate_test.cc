/*
 * Drives the delegate with a real session, page and frame while a test handler plays the
 * application. AnswerWith() installs that handler on the session's PermissionArbiter, and Pair()
 * sends a prompt and returns what the callback received, so a test sets the answer before it
 * pairs. The questions asked collect in details_ and frames_ in call order. The late-answer case
 * uses neither helper, because it has to hold the response beyond the delegate's lifetime.
 */
#include "src/browser/application_bluetooth_delegate.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/command_line.h"
#include "engine/base/single_thread_task_executor.h"
#include "engine/base/thread_pool.h"
#include "engine/content/frame_host.h"
#include "engine/content/page_contents.h"
#include "src/browser/permission_arbiter.h"
#include "src/browser/session_context.h"

namespace brindlex {
namespace {

using PairingKind = content::BluetoothDelegate::PairingKind;
using Status = content::BluetoothDelegate::PairPromptResult::Status;

class ApplicationBluetoothDelegateTest : public testing::Test {
 protected:
  // Order matters: the command line and the running pool come before the session, the page is
  // built on the session, and the frame on the page.
  ApplicationBluetoothDelegateTest() {
    base::CommandLine::Reset();
    const char* argv[] = {"brindlex_browser_unittests"};
    base::CommandLine::Init(1, argv);
    // Sessions hand their preference writes to the pool when they go.
    base::ThreadPoolInstance::Create("ApplicationBluetoothDelegateTest");
    base::ThreadPoolInstance::Get()->Start();
    session_ = SessionContext::ForPartition("bluetooth", /*in_memory=*/true, {});
    page_ = std::make_unique<content::PageContents>(session_);
    frame_ =
        std::make_unique<content::FrameHost>(page_.get(), nullptr, content::GlobalFrameId{5, 1});
  }
  // Takes things down in reverse: the frame was given a raw pointer to the page, and the page one
  // to the session. The pool is removed only after DestroyAll(), as the sessions still use it
  // while they go.
  ~ApplicationBluetoothDelegateTest() override {
    frame_.reset();
    page_.reset();
    SessionContext::DestroyAll();
    base::ThreadPoolInstance::Set(nullptr);
    base::CommandLine::Reset();
  }

  // Asks `delegate` to pair with `frame`; the answer, when one came.
  std::optional<content::BluetoothDelegate::PairPromptResult> Pair(
      ApplicationBluetoothDelegate& delegate,
      content::FrameHost* frame,
      PairingKind kind = PairingKind::kConfirmOnly,
      std::optional<std::u16string> pin = std::nullopt) {
    // The callback writes through a pointer to this local, so Pair() suits only handlers that
    // answer before ShowDevicePairPrompt() returns or drop the response. One that ran later would
    // write to a dead stack slot.
    std::optional<content::BluetoothDelegate::PairPromptResult> result;
    delegate.ShowDevicePairPrompt(
        frame, u"device-7",
        base::BindOnce(
            [](std::optional<content::BluetoothDelegate::PairPromptResult>* result,
               const content::BluetoothDelegate::PairPromptResult& answer) { *result = answer; },
            &result),
        kind, pin);
    return result;
  }

  // Answers every pairing question with `answer`, keeping the details it was asked with.
  void AnswerWith(base::Value::Dict answer) {
    // The handler keeps a raw pointer to the fixture, which holds because the fixture's destructor
    // destroys the sessions before its members go.
    session_->GetPermissionArbiter()->SetPairingHandler(base::BindRepeating(
        [](ApplicationBluetoothDelegateTest* test, const base::Value::Dict& answer,
           base::Value::Dict details, content::GlobalFrameId frame,
           PermissionArbiter::PairingResponse response) {
          test->details_.push_back(std::move(details));
          test->frames_.push_back(frame);
          // The handler can be asked many times, so each response gets its own copy and the bound
          // answer stays intact.
          std::move(response).Run(answer.Clone());
        },
        this, std::move(answer)));
  }

  base::SingleThreadTaskExecutor executor_;
  // Not owned here: DestroyAll() ends it, after which the pointer must not be used.
  SessionContext* session_ = nullptr;
  std::unique_ptr<content::PageContents> page_;
  std::unique_ptr<content::FrameHost> frame_;
  std::vector<base::Value::Dict> details_;
  std::vector<content::GlobalFrameId> frames_;
};

TEST_F(ApplicationBluetoothDelegateTest, OnlyAConfirmedAnswerPairsAndItsPinIsTrimmed) {
  // An unset argument leaves its key out of the dictionary, which lets the table tell a missing
  // confirmation from an explicit false.
  auto answer = [](std::optional<bool> confirmed, std::optional<std::string> pin) {
    base::Value::Dict dict;
    if (confirmed)
      dict.Set(kPairingConfirmedKey, *confirmed);
    if (pin)
      dict.Set(kPairingPinKey, *pin);
    return dict;
  };
  // The PIN column is independent of the status column: "refused with a pin" expects kCancelled
  // together with "99".
  const struct {
    const char* name;
    base::Value::Dict answer;
    Status status;
    std::string pin;
  } kCases[] = {
      {"confirmed", answer(true, std::nullopt), Status::kSuccess, ""},
      {"confirmed with a pin", answer(true, "  1234\t"), Status::kSuccess, "1234"},
      {"refused with a pin", answer(false, " 99 "), Status::kCancelled, "99"},
      {"no confirmation", answer(std::nullopt, "1234"), Status::kCancelled, "1234"},
      {"empty", answer(std::nullopt, std::nullopt), Status::kCancelled, ""},
  };
  ApplicationBluetoothDelegate delegate;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each row installs a fresh handler; the table is const, so its answer is cloned rather than
    // moved out.
    AnswerWith(c.answer.Clone());
    const auto result = Pair(delegate, frame_.get());
    // Stops here when no answer came, since the checks below dereference the optional.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->pin, c.pin);
  }
  // A confirmation that is not a boolean confirms nothing.
  base::Value::Dict text_confirmation;
  text_confirmation.Set(kPairingConfirmedKey, "true");
  AnswerWith(std::move(text_confirmation));
  EXPECT_EQ(Pair(delegate, frame_.get())->status, Status::kCancelled);
}

TEST_F(ApplicationBluetoothDelegateTest, TheHandlerLearnsTheDeviceHowItAsksAndItsPin) {
  // An empty answer refuses every prompt, which is enough here: only the recorded questions are
  // examined.
  AnswerWith(base::Value::Dict());
  ApplicationBluetoothDelegate delegate;
  // The two passkey kinds have no text of their own, so both expect kPairingKindUnknown.
  const struct {
    PairingKind kind;
    std::optional<std::u16string> pin;
    std::string_view text;
  } kCases[] = {
      {PairingKind::kConfirmOnly, std::nullopt, kPairingKindConfirm},
      {PairingKind::kConfirmPinMatch, u"482913", kPairingKindConfirmPin},
      {PairingKind::kProvidePin, std::nullopt, kPairingKindProvidePin},
      {PairingKind::kProvidePasskey, std::nullopt, kPairingKindUnknown},
      {PairingKind::kConfirmPasskey, std::nullopt, kPairingKindUnknown},
  };
  for (const auto& c : kCases)
    Pair(delegate, frame_.get(), c.kind, c.pin);
  // Must hold before the loop, which uses one index for both the recorded details and the table.
  ASSERT_EQ(details_.size(), std::size(kCases));
  for (size_t i = 0; i < details_.size(); ++i) {
    SCOPED_TRACE(kCases[i].text);
    EXPECT_EQ(*details_[i].FindString(kPairingDeviceIdKey), "device-7");
    EXPECT_EQ(*details_[i].FindString(kPairingKindKey), kCases[i].text);
    const std::string* pin = details_[i].FindString(kPairingPinKey);
    // Compares presence only; the PIN's text is checked after the loop for index 1, the one row
    // that has a PIN.
    EXPECT_EQ(pin != nullptr, kCases[i].pin.has_value());
  }
  EXPECT_EQ(*details_[1].FindString(kPairingPinKey), "482913");
  // The frame that asks goes with the details, for its object to be read when wanted.
  for (const content::GlobalFrameId& frame : frames_)
    EXPECT_EQ(frame, (content::GlobalFrameId{5, 1}));
}

TEST_F(ApplicationBluetoothDelegateTest, UnansweredAndOrphanedPromptsEndSafely) {
  ApplicationBluetoothDelegate delegate;
  // No handler: the arbiter refuses at once.
  const auto refused = Pair(delegate, frame_.get());
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, Status::kCancelled);

  // A frame without a page: nobody to ask, so no answer.
  content::FrameHost orphan(nullptr, nullptr, content::GlobalFrameId{6, 1});
  // The callback is dropped without running, so the optional that Pair() returns stays empty.
  EXPECT_FALSE(Pair(delegate, &orphan));

  // A delegate that went before the application answered: the late answer does nothing.
  PermissionArbiter::PairingResponse held;
  // This handler stores the response instead of running it, which leaves the prompt open until the
  // test chooses to answer.
  session_->GetPermissionArbiter()->SetPairingHandler(base::BindRepeating(
      [](PermissionArbiter::PairingResponse* held, base::Value::Dict details,
         content::GlobalFrameId frame,
         PermissionArbiter::PairingResponse response) { *held = std::move(response); },
      &held));
  bool answered = false;
  {
    // The inner scope destroys this delegate while `held` still carries the response bound to its
    // weak pointer.
    ApplicationBluetoothDelegate going;
    going.ShowDevicePairPrompt(
        frame_.get(), u"device-8",
        base::BindOnce(
            [](bool* answered, const content::BluetoothDelegate::PairPromptResult&) {
              *answered = true;
            },
            &answered),
        PairingKind::kConfirmOnly, std::nullopt);
  }
  // Proves that the prompt reached the handler; otherwise `answered` would stay false for the
  // wrong reason.
  ASSERT_TRUE(held);
  base::Value::Dict confirmed;
  // A confirming answer sent to a living delegate would run the callback, so a false flag at the
  // end shows that the weak pointer stopped it.
  confirmed.Set(kPairingConfirmedKey, true);
  std::move(held).Run(std::move(confirmed));
  EXPECT_FALSE(answered);
}

TEST_F(ApplicationBluetoothDelegateTest, ARequestForADeviceGetsThePagesPicker) {
  ApplicationBluetoothDelegate delegate;
  // Only the picker's existence is checked, and the temporary is destroyed at the end of the
  // statement, so the event handler may be empty.
  EXPECT_TRUE(delegate.RunBluetoothChooser(
      frame_.get(),
      base::BindRepeating([](content::BluetoothChooser::Event, const std::string&) {})));
  EXPECT_TRUE(delegate.GetPermittedDevices(frame_.get()).empty());
  EXPECT_EQ(delegate.GetDeviceAddress(frame_.get(), "device-7"), "");
}

}  // namespace
}  // namespace brindlex
