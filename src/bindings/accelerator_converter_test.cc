/*
 * Feeds a table of shortcut texts to the parser, then a handful of script values to the conversion
 * built on it. Each failing case starts from an accelerator that already holds a value, so a
 * failure that still wrote to its output would show.
 */
#include "src/bindings/accelerator_converter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/v8/testing/v8_test_environment.h"

namespace brindlex {
namespace {

using ui::EF_ALT_DOWN;
using ui::EF_ALTGR_DOWN;
using ui::EF_COMMAND_DOWN;
using ui::EF_CONTROL_DOWN;
using ui::EF_SHIFT_DOWN;

// The key, modifiers and shifted character are compared only when parses is true. An empty shifted
// means that the parser must report no shifted character at all.
struct AcceleratorCase {
  std::string text;
  bool parses;
  int key = 0;
  int modifiers = 0;
  std::optional<char16_t> shifted = {};
};

TEST(ParseAcceleratorTest, Texts) {
  const AcceleratorCase kCases[] = {
      {"A", true, 0x41, 0},
      {"Ctrl+A", true, 0x41, EF_CONTROL_DOWN},
      {"CmdOrCtrl+Shift+Z", true, 0x5A, EF_CONTROL_DOWN | EF_SHIFT_DOWN},
      {"Alt+F4", true, 0x73, EF_ALT_DOWN},
      {"Super+Space", true, 0x20, EF_COMMAND_DOWN},
      {"AltGr+E", true, 0x45, EF_ALTGR_DOWN},
      {"  ctrl +  alt + delete ", true, 0x2E, EF_CONTROL_DOWN | EF_ALT_DOWN},
      // A character typed with Shift adds Shift and is remembered.
      {"Ctrl+?", true, 0xBF, EF_CONTROL_DOWN | EF_SHIFT_DOWN, u'?'},
      {"Plus", true, 0xBB, EF_SHIFT_DOWN, u'+'},
      // Repeated modifiers are one flag; empty parts are dropped.
      {"Ctrl+Ctrl+Control+B", true, 0x42, EF_CONTROL_DOWN},
      {"Ctrl++B", true, 0x42, EF_CONTROL_DOWN},
      // The last key wins.
      {"A+B", true, 0x42, 0},
      {"Shift+NoSuchKey+C", true, 0x43, EF_SHIFT_DOWN},
      // No key left: modifiers only, nothing, an unknown last part, or a bare "+".
      {"Ctrl+Shift", false},
      {"", false},
      {"+", false},
      {"Ctrl+NoSuchKey", false},
      {"C+NoSuchKey", false},
      // Not ASCII.
      {"Ctrl+\xC3\xA9", false},
  };
  for (const AcceleratorCase& test_case : kCases) {
    SCOPED_TRACE(test_case.text);
    // The preset also guards the successes: "A" expects modifiers 0, so an Alt flag left over from
    // this value would fail the row.
    ui::Accelerator accelerator(ui::VKEY_TAB, EF_ALT_DOWN);
    // A mismatch here ends the whole test, so the rows after it do not run.
    ASSERT_EQ(ParseAccelerator(test_case.text, &accelerator), test_case.parses);
    if (!test_case.parses) {
      EXPECT_EQ(accelerator, ui::Accelerator(ui::VKEY_TAB, EF_ALT_DOWN));
      continue;
    }
    EXPECT_EQ(accelerator.key_code(), test_case.key);
    EXPECT_EQ(accelerator.modifiers(), test_case.modifiers);
    EXPECT_EQ(accelerator.shifted_char(), test_case.shifted);
  }
}

class ScriptToAcceleratorTest : public v8_helpers::testing::V8Test {};

TEST_F(ScriptToAcceleratorTest, TakesStringsOnlyAndNeverThrows) {
  ui::Accelerator accelerator;
  ASSERT_TRUE(ScriptToAccelerator(isolate(), RunScript("'CommandOrControl+Q'"), &accelerator));
  EXPECT_EQ(accelerator, ui::Accelerator(static_cast<ui::KeyboardCode>(0x51), EF_CONTROL_DOWN));

  // The object would read as 'Ctrl+Q' if its toString were called, so it shows that only real
  // strings count. 'Ctrl+' is a string, but its empty last part is dropped and only a modifier
  // remains.
  for (const char* source : {"81", "({toString() { return 'Ctrl+Q'; }})", "null", "'Ctrl+'"}) {
    SCOPED_TRACE(source);
    // Made anew for each source, so that HasCaught speaks of this conversion alone.
    v8::TryCatch try_catch(isolate());
    ui::Accelerator untouched(ui::VKEY_TAB, 0);
    EXPECT_FALSE(ScriptToAccelerator(isolate(), RunScript(source), &untouched));
    EXPECT_EQ(untouched, ui::Accelerator(ui::VKEY_TAB, 0));
    EXPECT_FALSE(try_catch.HasCaught());
  }
}

}  // namespace
}  // namespace brindlex
