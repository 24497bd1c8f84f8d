/*
 * Checks that the script functions made from native callbacks run them at most once and release
 * them at the right moment. The tests bind a counter, and often a Sentinel, into a callback, call
 * the function from script, and then compare the number of runs and destructions. A second call
 * must fail with the one-time error even when the first one was refused.
 */
#include "src/bindings/one_shot_function.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/v8/arguments.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/script_function.h"

namespace brindlex {
namespace {

// Counts its destruction, so that a test sees when a callback's bound state is released.
struct Sentinel {
  // The counter belongs to the test and has to outlive the sentinel, since the destructor writes
  // through this pointer.
  explicit Sentinel(int* destroyed) : destroyed(destroyed) {}
  ~Sentinel() { ++*destroyed; }
  int* destroyed;
};

class OneShotFunctionTest : public v8_helpers::testing::V8Test {
 protected:
  std::string OneTimeError() const {
    return "TypeError: " + std::string(kOneTimeFunctionCalledAgainError);
  }
};

TEST_F(OneShotFunctionTest, ClosureRunsOnceWhateverItsArguments) {
  int runs = 0;
  int destroyed = 0;
  {
    v8::HandleScope scope(isolate());
    auto sentinel = std::make_shared<Sentinel>(&destroyed);
    // The sentinel is moved into the callback, which then holds the only reference. The
    // destruction count therefore tells exactly when the bound state is let go.
    SetGlobal("done",
              OnceCallbackToFunction(
                  isolate(), base::BindOnce([](int* runs, std::shared_ptr<Sentinel>) { ++*runs; },
                                            &runs, std::move(sentinel))));
  }
  EXPECT_EQ(RunScriptToString("String(done(1, 'two', {}))"), "undefined");
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(destroyed, 1) << "the closure is released after its run";
  EXPECT_EQ(RunScriptExpectingException("done()"), OneTimeError());
  EXPECT_EQ(runs, 1);
}

TEST_F(OneShotFunctionTest, ClosureOfAFunctionNeverCalledIsReleasedUnrun) {
  int runs = 0;
  int destroyed = 0;
  {
    // The returned function is stored nowhere, so once this scope closes nothing keeps it alive
    // and the collection below can take it.
    v8::HandleScope scope(isolate());
    auto sentinel = std::make_shared<Sentinel>(&destroyed);
    OnceCallbackToFunction(
        isolate(), base::BindOnce([](int* runs, std::shared_ptr<Sentinel>) { ++*runs; }, &runs,
                                  std::move(sentinel)));
  }
  CollectAllGarbage();
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(runs, 0);
}

TEST_F(OneShotFunctionTest, VerdictTable) {
  // Only a boolean decides; every other value throws a TypeError and drops the callback unrun,
  // however truthy it looks.
  struct Case {
    // The text is pasted between the parentheses of the call, so "true, false" passes two
    // arguments, of which only the first counts. "new Boolean(true)" is an object and not a
    // primitive boolean, so it is refused as well.
    const char* arguments;
    std::optional<int32_t> verdict;
  };
  const Case cases[] = {
      {"true", kTrueVerdict},
      {"false", kFalseVerdict},
      {"true, false", kTrueVerdict},
      {"1", std::nullopt},
      {"0", std::nullopt},
      {"'yes'", std::nullopt},
      {"'no'", std::nullopt},
      {"''", std::nullopt},
      {"{}", std::nullopt},
      {"undefined", std::nullopt},
      {"new Boolean(true)", std::nullopt},
  };
  EXPECT_EQ(kTrueVerdict, 0);
  EXPECT_EQ(kFalseVerdict, 2);
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.arguments);
    v8::HandleScope scope(isolate());
    std::vector<int32_t> verdicts;
    SetGlobal("decide",
              VerdictCallbackToFunction(
                  isolate(), base::BindOnce([](std::vector<int32_t>* verdicts,
                                               int32_t verdict) { verdicts->push_back(verdict); },
                                            &verdicts)));
    const std::string call = std::string("decide(") + test_case.arguments + ")";
    if (test_case.verdict) {
      RunScript(call);
      EXPECT_EQ(verdicts, std::vector<int32_t>{*test_case.verdict});
    } else {
      // Searching with rfind from position 0 can match only at the start, so this tests for the
      // prefix and leaves the rest of the message open.
      EXPECT_EQ(RunScriptExpectingException(call).rfind("TypeError: ", 0), 0u);
      EXPECT_TRUE(verdicts.empty());
    }
    // A refused first call uses the function up too: after decide(1), even decide(true) gets the
    // one-time error and no verdict arrives.
    EXPECT_EQ(RunScriptExpectingException("decide(true)"), OneTimeError());
    EXPECT_EQ(verdicts.size(), test_case.verdict ? 1u : 0u);
  }
}

TEST_F(OneShotFunctionTest, VerdictWithoutArgumentThrowsAndDropsTheCallback) {
  int runs = 0;
  int destroyed = 0;
  {
    v8::HandleScope scope(isolate());
    auto sentinel = std::make_shared<Sentinel>(&destroyed);
    SetGlobal("decide", VerdictCallbackToFunction(
                            isolate(), base::BindOnce([](int* runs, std::shared_ptr<Sentinel>,
                                                         int32_t) { ++*runs; },
                                                      &runs, std::move(sentinel))));
  }
  EXPECT_EQ(RunScriptExpectingException("decide()"),
            "TypeError: " + std::string(v8_helpers::kInsufficientArgumentsError));
  // The global `decide` still refers to the function here, so it is the failed call that releases
  // the callback, not a garbage collection.
  EXPECT_EQ(destroyed, 1) << "the callback is dropped unrun";
  EXPECT_EQ(RunScriptExpectingException("decide(true)"), OneTimeError());
  EXPECT_EQ(runs, 0);
}

}  // namespace
}  // namespace brindlex
