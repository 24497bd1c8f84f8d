/*
 * Registers callbacks that append to a vector and compares the recorded strings, so each check
 * covers both which callbacks ran and in what order. Subscriptions are dropped between
 * notifications, in the middle of one, and after the list itself is gone. Callbacks hold raw
 * pointers to test locals, which are declared before the subscriptions and therefore outlive them.
 */
#include "engine/base/callback_list.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace base {
namespace {

using List = RepeatingCallbackList<void(int)>;

TEST(CallbackListTest, RunsInRegistrationOrderUntilEachSubscriptionGoes) {
  List list;
  std::vector<std::string> calls;
  CallbackListSubscription a = list.Add(BindRepeating(
      [](std::vector<std::string>* calls, int v) { calls->push_back("a" + std::to_string(v)); },
      &calls));
  CallbackListSubscription b = list.Add(BindRepeating(
      [](std::vector<std::string>* calls, int v) { calls->push_back("b" + std::to_string(v)); },
      &calls));
  list.Notify(1);
  // Assignment runs the old subscription's removal first. No notification is under way, so the
  // entry is erased at once and Notify(2) reaches only b.
  a = CallbackListSubscription();
  list.Notify(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "b2"}));
  b = CallbackListSubscription();
  EXPECT_TRUE(list.empty());
}

// A callback that ends its own subscription, and one that ends a later one, while the list
// notifies: neither removed callback runs again, the others do, and the removal callback runs
// once the notification is over.
TEST(CallbackListTest, RemovalDuringNotificationSkipsTheRemovedAndReportsAfterwards) {
  List list;
  std::vector<std::string> calls;
  int removals = 0;
  // Starts at -1, a value the counter never takes, so reading 0 later proves that the second
  // callback ran and stored it.
  int removals_seen_during_notify = -1;
  list.set_removal_callback(BindRepeating([](int* removals) { ++*removals; }, &removals));
  // Declared empty before any Add() so that the first callback can be bound to the addresses of
  // `first` and `third` before they are filled.
  std::optional<CallbackListSubscription> first, second, third;
  first = list.Add(BindRepeating(
      [](std::vector<std::string>* calls, std::optional<CallbackListSubscription>* self,
         std::optional<CallbackListSubscription>* later, int v) {
        calls->push_back("first");
        self->reset();
        later->reset();
      },
      &calls, &first, &third));
  second = list.Add(BindRepeating(
      [](std::vector<std::string>* calls, int* removals, int* seen, int v) {
        calls->push_back("second");
        *seen = *removals;
      },
      &calls, &removals, &removals_seen_during_notify));
  third = list.Add(BindRepeating(
      [](std::vector<std::string>* calls, int v) { calls->push_back("third"); }, &calls));
  // The first callback nulls entries one and three but leaves them in the list, so the loop's
  // iterator stays valid. The second then sees 0 removals, the third is skipped, and the sweep
  // drops both entries with a single removal report.
  list.Notify(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(removals_seen_during_notify, 0);
  EXPECT_EQ(removals, 1);
  calls.clear();
  list.Notify(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
}

// Add() binds the removal to a weak pointer, which is dead once the inner scope ends, so running
// that removal does nothing.
TEST(CallbackListTest, SubscriptionMayOutliveItsList) {
  CallbackListSubscription subscription;
  {
    List list;
    subscription = list.Add(BindRepeating([](int) {}));
  }
  subscription = CallbackListSubscription();  // no use of the destroyed list
}

}  // namespace
}  // namespace base
