/*
 * Checks what happens to a notifying pass when the list changes under it: an observer removes
 * itself or others, adds one, clears the list, starts a nested pass or destroys the list. The
 * observers append their letters to a shared string, so one string shows who was notified, in
 * which order and how often. The reentrancy cases run two passes: the first has the change in its
 * middle, the second shows what the list holds afterwards.
 */
#include "engine/base/observer_list.h"

#include <functional>
#include <memory>
#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

class Observer {
 public:
  virtual ~Observer() = default;
  virtual void OnEvent() = 0;
};

// Writes its name into a log and then does what the case asks of it.
class LoggingObserver : public Observer {
 public:
  LoggingObserver(char name, std::string* log) : name_(name), log_(log) {}
  void set_action(std::function<void()> action) { action_ = std::move(action); }

  void OnEvent() override {
    log_->push_back(name_);
    // The action is moved out before it runs, so it runs once: a nested or later pass that reaches
    // this observer only logs. The callable lives in a temporary until the call returns and does
    // not depend on the member meanwhile.
    if (action_)
      std::exchange(action_, nullptr)();
  }

 private:
  char name_;
  std::string* log_;
  std::function<void()> action_;
};

enum class Action { kRemoveSelf, kRemove, kAdd, kRemoveAndAddSelf, kClear };

struct ReentrancyCase {
  const char* name;
  ObserverListPolicy policy;
  Action action;
  // Which observer the action concerns: 0 to 2 are A to C, in the list; 3 is D, outside it.
  int target;
  const char* first_pass;
  const char* second_pass;
};

class ObserverListReentrancyTest : public testing::TestWithParam<ReentrancyCase> {};

// A, B and C are in the list; B acts when first notified.
TEST_P(ObserverListReentrancyTest, ChangesDuringAPass) {
  const ReentrancyCase& test_case = GetParam();
  std::string log;
  LoggingObserver a('A', &log), b('B', &log), c('C', &log), d('D', &log);
  LoggingObserver* observers[] = {&a, &b, &c, &d};
  ObserverList<Observer> list(test_case.policy);
  list.AddObserver(&a);
  list.AddObserver(&b);
  list.AddObserver(&c);
  LoggingObserver* target = observers[test_case.target];
  // Runs inside B's OnEvent(), while the first pass stands on B. Only kRemove and kAdd use the
  // target.
  b.set_action([&list, &b, target, action = test_case.action] {
    switch (action) {
      case Action::kRemoveSelf:
        list.RemoveObserver(&b);
        break;
      case Action::kRemove:
        list.RemoveObserver(target);
        break;
      case Action::kAdd:
        list.AddObserver(target);
        break;
      case Action::kRemoveAndAddSelf:
        list.RemoveObserver(&b);
        list.AddObserver(&b);
        break;
      case Action::kClear:
        list.Clear();
        break;
    }
  });

  for (Observer& observer : list)
    observer.OnEvent();
  EXPECT_EQ(log, test_case.first_pass);

  // B's action is used up by now, so this pass changes nothing and its log is the list's content
  // in order.
  log.clear();
  for (Observer& observer : list)
    observer.OnEvent();
  EXPECT_EQ(log, test_case.second_pass);
  EXPECT_EQ(list.empty(), log.empty());
}

constexpr ObserverListPolicy kExisting = ObserverListPolicy::kExistingOnly;

// With kExisting, an observer added during a pass waits for the next one. When B removes and adds
// itself, the first pass still gives "ABC", with one B, and the second gives "ACB". In
// RemoveLater, C goes before its turn, so both passes give "AB".
INSTANTIATE_TEST_SUITE_P(
    Cases,
    ObserverListReentrancyTest,
    testing::Values(ReentrancyCase{"RemoveSelf", kExisting, Action::kRemoveSelf, 1, "ABC", "AC"},
                    ReentrancyCase{"RemoveLater", kExisting, Action::kRemove, 2, "AB", "AB"},
                    ReentrancyCase{"RemoveEarlier", kExisting, Action::kRemove, 0, "ABC", "BC"},
                    ReentrancyCase{"RemoveAbsent", kExisting, Action::kRemove, 3, "ABC", "ABC"},
                    ReentrancyCase{"AddIsLeftOutOfThePass", kExisting, Action::kAdd, 3, "ABC",
                                   "ABCD"},
                    ReentrancyCase{"AddJoinsThePassWithPolicyAll", ObserverListPolicy::kAll,
                                   Action::kAdd, 3, "ABCD", "ABCD"},
                    ReentrancyCase{"RemoveAndAddSelfMovesToTheEnd", kExisting,
                                   Action::kRemoveAndAddSelf, 1, "ABC", "ACB"},
                    ReentrancyCase{"RemoveAll", kExisting, Action::kClear, 0, "AB", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ObserverListTest, AddRemoveHasAndEmpty) {
  std::string log;
  LoggingObserver a('A', &log), b('B', &log);
  ObserverList<Observer> list;
  EXPECT_TRUE(list.empty());
  list.AddObserver(&a);
  list.AddObserver(&b);
  EXPECT_TRUE(list.HasObserver(&a));
  EXPECT_FALSE(list.HasObserver(nullptr));
  // The second removal finds nothing and must leave B in place.
  list.RemoveObserver(&a);
  list.RemoveObserver(&a);
  EXPECT_FALSE(list.HasObserver(&a));
  EXPECT_FALSE(list.empty());
  list.RemoveObserver(&b);
  EXPECT_TRUE(list.empty());
}

TEST(ObserverListTest, NestedPassesSeeRemovalsOfEachOther) {
  std::string log;
  LoggingObserver a('A', &log), b('B', &log), c('C', &log);
  ObserverList<Observer> list;
  list.AddObserver(&a);
  list.AddObserver(&b);
  list.AddObserver(&c);
  // B runs a nested pass that removes A (already notified) and C (not yet): the outer pass goes
  // on after B without skipping or repeating anyone.
  b.set_action([&] {
    list.RemoveObserver(&a);
    for (Observer& observer : list)
      observer.OnEvent();
    list.RemoveObserver(&c);
  });
  // The outer pass logs A and B, the nested one B and C, which gives "ABBC"; C is then removed, so
  // the outer pass ends without a second C.
  for (Observer& observer : list)
    observer.OnEvent();
  EXPECT_EQ(log, "ABBC");
  log.clear();
  for (Observer& observer : list)
    observer.OnEvent();
  EXPECT_EQ(log, "B");
}

TEST(ObserverListTest, PassEndsWhenTheListIsDestroyedDuringIt) {
  std::string log;
  LoggingObserver a('A', &log), b('B', &log);
  auto list = std::make_unique<ObserverList<Observer>>();
  list->AddObserver(&a);
  list->AddObserver(&b);
  // The loop's iterators outlive the list here, so they must notice its end; B is still registered
  // at that moment and must not be notified.
  a.set_action([&] { list.reset(); });
  for (Observer& observer : *list)
    observer.OnEvent();
  EXPECT_EQ(log, "A");
}

using CheckedObserverList = ObserverList<Observer, /*check_empty=*/true>;

TEST(ObserverListDeathTest, CheckedListMustBeEmptyWhenDestroyed) {
  // This style runs the test again from the start in a child process instead of only forking at
  // the death statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string log;
  LoggingObserver a('A', &log);
  EXPECT_DEATH(
      {
        CheckedObserverList list;
        list.AddObserver(&a);
      },
      "observers must remove themselves");
  // The counterpart: a list emptied in time is destroyed without ending the process.
  CheckedObserverList list;
  list.AddObserver(&a);
  list.RemoveObserver(&a);
}

}  // namespace
}  // namespace base
