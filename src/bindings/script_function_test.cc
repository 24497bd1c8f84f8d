/*
 * Tests script functions made from native callbacks: how often they may run, when the callback is
 * released, and how argument errors and tampering scripts are met. Most tests use
 * DefineCounting(), whose callback adds its argument to a running total and holds a Sentinel. The
 * fixture's counters then show whether a call reached the callback and whether the callback is
 * gone.
 */
#include "src/bindings/script_function.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

using v8_helpers::Arguments;

// Held through a shared_ptr, so the count goes up once, when the last copy of the bound state lets
// go.
struct Sentinel {
  explicit Sentinel(int* destroyed) : destroyed(destroyed) {}
  ~Sentinel() { ++*destroyed; }
  int* destroyed;
};

// The members are public because test bodies are subclasses whose lambdas reach them through a
// ScriptFunctionTest pointer, and C++ refuses protected access through a base-class pointer.
class ScriptFunctionTest : public v8_helpers::testing::V8Test {
 public:
  // A global function `name` whose calls add their first argument to `total_` and count in
  // `calls_`; the callback holds a Sentinel that counts into `destroyed_`.
  void DefineCounting(const char* name, bool one_time) {
    // Closes on return, so the global property is left to keep the function alive and clearing it
    // allows collection.
    v8::HandleScope scope(isolate());
    auto sentinel = std::make_shared<Sentinel>(&destroyed_);
    SetGlobal(name,
              CreateScriptFunctionFromCallback(
                  isolate(),
                  base::BindRepeating(
                      [](ScriptFunctionTest* test, std::shared_ptr<Sentinel>, Arguments* args) {
                        ++test->calls_;
                        int32_t amount = 0;
                        // On a missing or unconvertible argument the call is already counted in
                        // `calls_`, but `total_` stays as it was.
                        if (!args->GetNext(&amount)) {
                          args->ThrowError();
                          return;
                        }
                        test->total_ += amount;
                        args->Return(test->total_);
                      },
                      this, sentinel),
                  one_time));
  }

  using V8Test::RunScriptToString;

  std::string OneTimeError() {
    return "TypeError: " + std::string(kOneTimeFunctionCalledAgainError);
  }

  int calls_ = 0;
  int total_ = 0;
  int destroyed_ = 0;
};

TEST_F(ScriptFunctionTest, OneTimeFunctionRunsOnceAndReleasesItsCallback) {
  DefineCounting("once", /*one_time=*/true);
  EXPECT_EQ(RunScriptToString("once(5)"), "5");
  EXPECT_EQ(destroyed_, 1) << "the callback is released right after the first call";
  EXPECT_EQ(RunScriptExpectingException("once(1)"), OneTimeError());
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(total_, 5);
  EXPECT_EQ(kOneTimeFunctionCalledAgainError.size(), 43u);
}

TEST_F(ScriptFunctionTest, ReentrantCallOfAOneTimeFunctionThrows) {
  std::string inner_error;
  SetGlobal("once",
            CreateScriptFunctionFromCallback(
                isolate(),
                base::BindRepeating(
                    [](ScriptFunctionTest* test, std::string* inner_error, Arguments* args) {
                      // The inner once() finds the called marker and throws before it gets here,
                      // so `calls_` stays 1.
                      ++test->calls_;
                      *inner_error = test->RunScriptToString(
                          "try { once(); 'no error' } catch (e) { String(e) }");
                    },
                    this, &inner_error),
                /*one_time=*/true));
  RunScript("once()");
  EXPECT_EQ(calls_, 1);
  EXPECT_EQ(inner_error, OneTimeError());
}

TEST_F(ScriptFunctionTest, RepeatableFunctionKeepsItsCallbackUntilCollected) {
  DefineCounting("again", /*one_time=*/false);
  EXPECT_EQ(RunScriptToString("again(1); again(2); again(3)"), "6");
  EXPECT_EQ(calls_, 3);
  // The global still refers to the function, so its state object and callback survive this
  // collection.
  CollectAllGarbage();
  EXPECT_EQ(destroyed_, 0);
  RunScript("again = undefined");
  CollectAllGarbage();
  EXPECT_EQ(destroyed_, 1);
}

TEST_F(ScriptFunctionTest, UncalledOneTimeFunctionIsFreedWhenCollected) {
  DefineCounting("never", /*one_time=*/true);
  RunScript("never = undefined");
  // With no first call to free the callback, this release goes through the weak handle on the
  // state object.
  CollectAllGarbage();
  EXPECT_EQ(destroyed_, 1);
  EXPECT_EQ(calls_, 0);
}

TEST_F(ScriptFunctionTest, ArgumentErrorsCountFromTheScriptsFirstArgument) {
  DefineCounting("again", /*one_time=*/false);
  // 'x' counts as argument 1: the state object travels as the function's data and takes no
  // argument position.
  EXPECT_EQ(RunScriptExpectingException("again('x')"),
            "TypeError: " +
                v8_helpers::ArgumentConversionErrorMessage(1, "a 32-bit integer", "a string"));
  EXPECT_EQ(RunScriptExpectingException("again()"),
            "TypeError: " + std::string(v8_helpers::kInsufficientArgumentsError));
}

// The state behind a function is out of the script's reach: neither a replaced
// Function.prototype.bind nor keys on Object.prototype change what the function does.
TEST_F(ScriptFunctionTest, ScriptCannotTamperWithTheFunctionsState) {
  RunScript(
      "Function.prototype.bind = function() { throw new Error('bind replaced'); };"
      "Object.prototype.oneTime = true;"
      "Object.prototype.alreadyCalled = true;");
  DefineCounting("again", /*one_time=*/false);
  DefineCounting("once", /*one_time=*/true);
  // If inherited keys counted, again(1) would look one-time and already called, and would throw.
  // Both functions share `total_`, so it goes 1, 2 and then 3 with once(1).
  EXPECT_EQ(RunScriptToString("again(1); again(1)"), "2");
  EXPECT_EQ(RunScriptToString("once(1)"), "3");
  EXPECT_EQ(RunScriptExpectingException("once(1)"), OneTimeError());
}

}  // namespace
}  // namespace brindlex
