/*
 * Runs small scripts against native functions whose bodies receive an Arguments cursor, and
 * compares the returned text or the thrown message. DefineFunction() stores a body in the fixture
 * and makes a script function carrying a pointer to it; when a script calls that function, Run()
 * builds the cursor and hands it to the body. A function must therefore be defined before the
 * script that uses it. Property access takes another route, through accessors on an object
 * template that build their own cursor.
 */
#include "engine/v8/arguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/v8/argument_errors.h"
#include "engine/v8/testing/v8_test_environment.h"

namespace v8_helpers {
namespace {

using Body = std::function<void(Arguments*)>;

class ArgumentsTest : public testing::V8Test {
 protected:
  // Makes a global function `name` whose calls run `body` with a cursor over the call.
  void DefineFunction(const char* name, Body body) {
    // Each body has its own heap allocation, so the pointer held by the script function stays
    // valid when the vector grows and moves its elements.
    bodies_.push_back(std::make_unique<Body>(std::move(body)));
    v8::Local<v8::Function> function =
        v8::Function::New(context(), &Run, v8::External::New(isolate(), bodies_.back().get()))
            .ToLocalChecked();
    SetGlobal(name, function);
  }

  std::string TypeError(std::string_view message) { return "TypeError: " + std::string(message); }

 private:
  static void Run(const v8::FunctionCallbackInfo<v8::Value>& info) {
    Arguments args(info);
    (*static_cast<Body*>(info.Data().As<v8::External>()->Value()))(&args);
  }

  // Script functions hold raw pointers to these bodies, so an entry must stay for as long as a
  // script may call its function.
  std::vector<std::unique_ptr<Body>> bodies_;
};

// A function taking (int32, string, boolean); returns the string repeated `count` times.
void RepeatText(Arguments* args) {
  int32_t count = 0;
  std::string text;
  bool upper = false;
  // The first failure ends the chain, which leaves the cursor just past the failed argument. For
  // repeat(3, {}, false) that is index 2, so ThrowError() names argument 2.
  if (!args->GetNext(&count) || !args->GetNext(&text) || !args->GetNext(&upper)) {
    args->ThrowError();
    return;
  }
  std::string result;
  // A zero or negative count leaves the result empty.
  for (int32_t i = 0; i < count; ++i)
    result += text;
  if (upper) {
    // toupper() is undefined for negative values other than EOF, which a plain char may hold;
    // hence the cast to unsigned char.
    for (char& c : result)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  args->Return(result);
}

TEST_F(ArgumentsTest, ConvertsArgumentsInOrderAndReturns) {
  DefineFunction("repeat", &RepeatText);
  EXPECT_EQ(RunScriptToString("repeat(3, 'ab', false)"), "ababab");
  EXPECT_EQ(RunScriptToString("repeat(2, 'x', true)"), "XX");
}

TEST_F(ArgumentsTest, ConversionErrorsNameTheArgumentAndWhatWasExpected) {
  DefineFunction("repeat", &RepeatText);
  // Conversion is strict: the string '3' is not parsed as an integer, and 1.5 is refused rather
  // than rounded, although its error can only say "a number".
  struct Case {
    const char* call;
    std::string message;
  } cases[] = {
      {"repeat('3', 'ab', false)",
       ArgumentConversionErrorMessage(1, "a 32-bit integer", "a string")},
      {"repeat(1.5, 'ab', false)",
       ArgumentConversionErrorMessage(1, "a 32-bit integer", "a number")},
      {"repeat(3, undefined, false)", ArgumentConversionErrorMessage(2, "a string", "undefined")},
      {"repeat(3, {}, false)", ArgumentConversionErrorMessage(2, "a string", "an object")},
      {"repeat(3, [], false)", ArgumentConversionErrorMessage(2, "a string", "an array")},
      {"repeat(3, null, false)", ArgumentConversionErrorMessage(2, "a string", "null")},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunScriptExpectingException(c.call), TypeError(c.message)) << c.call;
  // The wording itself, once.
  EXPECT_EQ(ArgumentConversionErrorMessage(2, "a string", "a number"),
            "Argument 2 has the wrong type: expected a string, got a number");
}

TEST_F(ArgumentsTest, MissingArgumentsThrowTheInsufficientArgumentsError) {
  DefineFunction("repeat", &RepeatText);
  EXPECT_EQ(RunScriptExpectingException("repeat(3, 'ab')"), TypeError(kInsufficientArgumentsError));
  // The cursor is still at 0 here, yet the error is about missing arguments and not about the
  // receiver.
  EXPECT_EQ(RunScriptExpectingException("repeat()"), TypeError(kInsufficientArgumentsError));
}

TEST_F(ArgumentsTest, PeekSkipAndLength) {
  DefineFunction("inspect", [](Arguments* args) {
    std::vector<std::string> seen;
    seen.push_back(std::to_string(args->Length()));
    // A null argument still gives a non-empty handle, so the loop visits it and ends only when no
    // argument is left.
    while (!args->PeekNext().IsEmpty()) {
      seen.push_back(DescribeValueType(args->PeekNext()));
      args->Skip();
    }
    args->Skip();  // past the end: stays put
    seen.push_back(std::to_string(args->next_index()));
    // Peeking and skipping at the end do not count as running out; only a failed GetNext() sets
    // that flag.
    seen.push_back(args->insufficient_arguments() ? "ran out" : "not out");
    // The vector reaches script as an array, whose text joins the entries with commas.
    args->Return(seen);
  });
  EXPECT_EQ(RunScriptToString("inspect(1, 'a', null)"), "3,a number,a string,null,3,not out");
  EXPECT_EQ(RunScriptToString("inspect()"), "0,0,not out");
}

TEST_F(ArgumentsTest, HolderIsTheReceiver) {
  DefineFunction("whoAmI", [](Arguments* args) {
    v8::Local<v8::Object> holder;
    // ASSERT_TRUE leaves the lambda on failure, so an unset holder is not returned to script.
    ASSERT_TRUE(args->GetHolder(&holder));
    args->Return(holder);
  });
  EXPECT_EQ(RunScriptToString("const o = {whoAmI}; o.whoAmI() === o"), "true");
}

TEST_F(ArgumentsTest, WrongReceiverErrorNamesTheHolderType) {
  DefineFunction("receiverError", [](Arguments* args) {
    BindingArgumentsThrowError(args, InvokeOptions{true, "Window"}, 0);
  });
  DefineFunction("anonymousReceiverError", [](Arguments* args) {
    BindingArgumentsThrowError(args, InvokeOptions{true, nullptr}, 0);
  });
  DefineFunction("secondParameterError", [](Arguments* args) {
    int32_t ignored = 0;
    // The failed read moves the cursor to 1. Without it ThrowError() would find the cursor at 0
    // and blame the receiver.
    args->GetNext(&ignored);
    // Index 1 counts the receiver as parameter 0, so it means the first script argument, which the
    // message calls argument 1.
    BindingArgumentsThrowError(args, InvokeOptions{true, "Window"}, 1);
  });
  EXPECT_EQ(RunScriptExpectingException("receiverError()"),
            TypeError(std::string(kWrongReceiverTypeErrorPrefix) + "Window"));
  EXPECT_EQ(RunScriptExpectingException("anonymousReceiverError()"),
            TypeError(kWrongReceiverError));
  // Any other parameter reports through the cursor.
  EXPECT_EQ(RunScriptExpectingException("secondParameterError('x')"),
            TypeError(ArgumentConversionErrorMessage(1, "a 32-bit integer", "a string")));
}

// A getter's cursor has a holder but no arguments.
TEST_F(ArgumentsTest, PropertyAccessCursor) {
  v8::Local<v8::ObjectTemplate> object_template = v8::ObjectTemplate::New(isolate());
  object_template->SetAccessor(
      StringToV8(isolate(), "size"),
      [](v8::Local<v8::String>, const v8::PropertyCallbackInfo<v8::Value>& info) {
        Arguments args(info);
        EXPECT_TRUE(args.is_for_property());
        EXPECT_EQ(args.Length(), 0);
        EXPECT_TRUE(args.PeekNext().IsEmpty());
        int32_t ignored = 0;
        // GetNext() records that the arguments ran out, but that does not keep Return() from
        // setting the getter's result.
        EXPECT_FALSE(args.GetNext(&ignored));
        args.Return(42);
      });
  object_template->SetAccessor(
      StringToV8(isolate(), "broken"),
      [](v8::Local<v8::String>, const v8::PropertyCallbackInfo<v8::Value>& info) {
        Arguments args(info);
        // A property cursor throws its own error whatever was read before, because ThrowError()
        // tests for that case first.
        args.ThrowError();
      });
  SetGlobal("thing", object_template->NewInstance(context()).ToLocalChecked());
  EXPECT_EQ(RunScriptToString("thing.size"), "42");
  EXPECT_EQ(RunScriptExpectingException("thing.broken"), TypeError(kPropertyConversionError));
}

}  // namespace
}  // namespace v8_helpers
