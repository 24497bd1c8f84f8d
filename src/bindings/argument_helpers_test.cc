/*
 * Binds two small native functions into the script globals and calls them from script, comparing
 * the text of the exceptions that come out. One refuses its second argument, the other throws
 * whatever message it is given.
 */
#include "src/bindings/argument_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/v8/dictionary.h"
#include "engine/v8/testing/v8_test_environment.h"
#include "src/bindings/script_method.h"

namespace brindlex {
namespace {

using v8_helpers::ArgumentConversionErrorMessage;
using v8_helpers::Arguments;

class ArgumentHelpersTest : public v8_helpers::testing::V8Test {
 protected:
  void SetUp() override {
    V8Test::SetUp();
    v8_helpers::Dictionary globals(isolate(), context()->Global());
    // Takes a number, then refuses whatever comes next.
    SetScriptMethod(globals, "refuseSecond", [](Arguments* args) {
      double first = 0;
      // GetNext fails for a missing argument as well as for one that is no number;
      // insufficient_arguments tells the two apart.
      if (!args->GetNext(&first)) {
        // Called after the cursor ran out: it reports that, not a conversion.
        if (args->insufficient_arguments())
          SkipArgumentAndThrow(args);
        else
          args->ThrowError();
        return;
      }
      // Peeking leaves the cursor where it is. In refuseSecond(1, 'two') the skip is what moves it
      // past 'two', which gives the error its argument number 2.
      if (!args->PeekNext().IsEmpty()) {
        SkipArgumentAndThrow(args);
        return;
      }
      args->Return(first);
    });
    SetScriptMethod(globals, "fail", [](Arguments* args) {
      std::string message;
      args->GetNext(&message);
      ThrowScriptErrorNoCheck(args, message);
    });
  }
};

TEST_F(ArgumentHelpersTest, SkipArgumentAndThrowNamesTheArgumentPassedOver) {
  EXPECT_EQ(RunScriptToString("refuseSecond(1)"), "1");
  EXPECT_EQ(RunScriptExpectingException("refuseSecond(1, 'two')"),
            "TypeError: " + ArgumentConversionErrorMessage(2, "", "a string"));
  // The arguments ran out before: that is what is reported.
  EXPECT_EQ(RunScriptExpectingException("refuseSecond()"),
            "TypeError: " + std::string(v8_helpers::kInsufficientArgumentsError));
}

TEST_F(ArgumentHelpersTest, ThrowScriptErrorNoCheckThrowsAPlainError) {
  // The script catches the error itself and reports its constructor, so a TypeError with the same
  // message would fail the test.
  EXPECT_EQ(RunScriptToString("try { fail('exactly this'); } catch (e) {"
                              "  `${e.constructor.name}|${e.message}` }"),
            "Error|exactly this");
}

}  // namespace
}  // namespace brindlex
