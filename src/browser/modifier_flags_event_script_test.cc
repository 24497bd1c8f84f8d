/*
 * Checks ModifierFlagsToEventDict from the script side: an event object is stored as a global and
 * read back as JSON text, which pins key names, key order and boolean values in one comparison.
 */
#include "src/browser/modifier_flags_event.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

class ModifierFlagsEventTest : public v8_helpers::testing::V8Test {
 protected:
  // The event of `flags` as JSON, keys in the order they were set.
  std::string EventJson(int32_t flags) {
    // Each call overwrites the same global, so a case sees only its own event. Check ends the test
    // if the store fails.
    context()
        ->Global()
        ->Set(context(), v8::String::NewFromUtf8Literal(isolate(), "event"),
              ModifierFlagsToEventDict(isolate(), flags))
        .Check();
    return RunScriptToString("JSON.stringify(event)");
  }
};

TEST_F(ModifierFlagsEventTest, FlagsBecomeModifierKeysAndTheirTrigger) {
  // The third word is 4 + 16 + 4096 = 4116; masked with 0xF800 it leaves 4096, so the trigger is
  // the mouse. The last is 1 + 32 + 65536, which leaves 0 and counts as an accelerator.
  const struct {
    int32_t flags;
    const char* expected;
  } kCases[] = {
      {0, R"({"shiftKey":false,"ctrlKey":false,"altKey":false,"metaKey":false,)"
          R"("triggeredByAccelerator":true})"},
      {kEventFlagShiftDown | kEventFlagAltDown,
       R"({"shiftKey":true,"ctrlKey":false,"altKey":true,"metaKey":false,)"
       R"("triggeredByAccelerator":true})"},
      {kEventFlagControlDown | kEventFlagCommandDown | (1 << 12),
       R"({"shiftKey":false,"ctrlKey":true,"altKey":false,"metaKey":true,)"
       R"("triggeredByAccelerator":false})"},
      // A mouse button alone, and the bits around the modifiers, change nothing else.
      {1 << 11, R"({"shiftKey":false,"ctrlKey":false,"altKey":false,"metaKey":false,)"
                R"("triggeredByAccelerator":false})"},
      {1 | (1 << 5) | (1 << 16),
       R"({"shiftKey":false,"ctrlKey":false,"altKey":false,"metaKey":false,)"
       R"("triggeredByAccelerator":true})"},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(EventJson(c.flags), c.expected) << c.flags;
}

}  // namespace
}  // namespace brindlex
