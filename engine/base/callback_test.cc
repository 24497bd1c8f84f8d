/*
 * Checks the callback types by binding functions, lambdas and methods, running them, and comparing
 * results or a counter's total. Counter serves as the method receiver, held either by weak
 * pointer, where invalidation cancels the call, or by raw pointer, where nothing tracks its
 * lifetime.
 */
#include "engine/base/callback.h"

#include <memory>
#include <string>

#include "gtest/gtest.h"

namespace base {
namespace {

int Add(int a, int b) {
  return a + b;
}

class Counter {
 public:
  void Add(int amount) { total_ += amount; }
  int total() const { return total_; }
  WeakPtr<Counter> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }
  void InvalidateWeakPtrs() { weak_factory_.InvalidateWeakPtrs(); }

 private:
  int total_ = 0;
  // Last member, so it is destroyed first and weak pointers go dead before total_ does.
  WeakPtrFactory<Counter> weak_factory_{this};
};

TEST(CallbackTest, BindsLeadingArgumentsOfFunctionsAndLambdas) {
  EXPECT_EQ(BindOnce(&Add, 1).Run(2), 3);
  RepeatingCallback<int()> both = BindRepeating(&Add, 4, 5);
  EXPECT_EQ(both.Run(), 9);
  EXPECT_EQ(both.Run(), 9);
  std::string prefix = "a";
  EXPECT_EQ(
      BindOnce([](const std::string& p, const std::string& s) { return p + s; }, prefix).Run("b"),
      "ab");
}

TEST(CallbackTest, OnceCallbackIsConsumedAndHandsOverMoveOnlyValues) {
  // The bound unique_ptr is moved into the lambda's by-value parameter when run, which can happen
  // only once.
  OnceCallback<int()> callback =
      BindOnce([](std::unique_ptr<int> value) { return *value; }, std::make_unique<int>(7));
  ASSERT_FALSE(callback.is_null());
  EXPECT_EQ(std::move(callback).Run(), 7);
  EXPECT_TRUE(callback.is_null());  // NOLINT(bugprone-use-after-move): Run consumes.
}

TEST(CallbackTest, RepeatingConvertsToOnceAndCanBeBoundAgain) {
  RepeatingCallback<int(int)> triple = [](int value) { return value * 3; };
  // Converting copies `triple` rather than consuming it, so it can still be bound below, giving 5
  // * 3 = 15.
  OnceCallback<int(int)> once = triple;
  EXPECT_EQ(std::move(once).Run(2), 6);
  EXPECT_EQ(BindOnce(triple, 5).Run(), 15);
}

TEST(CallbackTest, MethodOnWeakReceiverIsCancelledWhenTheReceiverGoes) {
  Counter counter;
  RepeatingCallback<void(int)> add = BindRepeating(&Counter::Add, counter.GetWeakPtr());
  add.Run(2);
  EXPECT_EQ(counter.total(), 2);
  EXPECT_FALSE(add.IsCancelled());
  // Invalidating the pointers while the counter lives lets the test read the total afterwards: the
  // run with 5 is dropped without a failure and the total stays 2.
  counter.InvalidateWeakPtrs();
  EXPECT_TRUE(add.IsCancelled());
  add.Run(5);
  EXPECT_EQ(counter.total(), 2);
}

TEST(CallbackTest, MethodOnRawReceiverRunsEveryTime) {
  Counter counter;
  // With a raw receiver the counter must outlive the callback.
  RepeatingClosure add_one = BindRepeating(&Counter::Add, &counter, 1);
  add_one.Run();
  add_one.Run();
  EXPECT_EQ(counter.total(), 2);
  EXPECT_EQ(BindOnce(&Counter::total, &counter).Run(), 2);
}

TEST(CallbackDeathTest, RunningANullCallbackIsAFatalCheck) {
  OnceClosure null_callback;
  EXPECT_DEATH(std::move(null_callback).Run(), "Check failed");
}

}  // namespace
}  // namespace base
