/*
 * Checks key texts against a table of codes and shifted characters, then texts that name no key.
 * For the latter, WarningCollector takes over the log handler while it lives, so that a test can
 * count the warnings and read their wording.
 */
#include "src/bindings/keyboard_code_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/logging.h"

namespace brindlex {
namespace {

// Collects the warnings logged while it lives.
class WarningCollector {
 public:
  // The handler is a plain function, so it reaches the collector through the static warnings_.
  // Only one collector may live at a time: a second would take over the pointer and clear it for
  // both on its way out.
  WarningCollector() {
    warnings_ = &collected_;
    base::logging::SetLogMessageHandler(&Collect);
  }
  ~WarningCollector() {
    // The handler goes first, so that Collect is not left installed with a null warnings_.
    base::logging::SetLogMessageHandler(nullptr);
    warnings_ = nullptr;
  }
  const std::vector<std::string>& warnings() const { return collected_; }

 private:
  static bool Collect(base::logging::LogSeverity severity,
                      const char* file,
                      int line,
                      size_t message_start,
                      const std::string& text) {
    // Other severities are not recorded; message_start cuts off the prefix in front of the
    // message.
    if (severity == base::logging::LOGGING_WARNING)
      warnings_->push_back(text.substr(message_start));
    return true;
  }
  static inline std::vector<std::string>* warnings_ = nullptr;
  std::vector<std::string> collected_;
};

struct KeyCase {
  std::string text;
  int code;
  std::optional<char16_t> shifted;
};

TEST(KeyboardCodeFromTextTest, CharactersAndNames) {
  const KeyCase kCases[] = {
      {"A", 0x41, {}},    {"a", 0x41, {}},    {"z", 0x5A, {}},      {"1", 0x31, {}},
      {"!", 0x31, u'!'},  {")", 0x30, u')'},  {"(", 0x39, u'('},    {";", 0xBA, {}},
      {":", 0xBA, u':'},  {"=", 0xBB, {}},    {"+", 0xBB, u'+'},    {"/", 0xBF, {}},
      {"?", 0xBF, u'?'},  {"\\", 0xDC, {}},   {"|", 0xDC, u'|'},    {"'", 0xDE, {}},
      {"\"", 0xDE, u'"'}, {"~", 0xC0, u'~'},  {"\t", 0x09, {}},     {" ", 0x20, {}},
      {"\x7f", 0x2E, {}}, {"Shift", 16, {}},  {"CTRL", 17, {}},     {"CmdOrCtrl", 17, {}},
      {"alt", 18, {}},    {"Super", 91, {}},  {"AltGr", 225, {}},   {"PageDown", 0x22, {}},
      {"F24", 0x87, {}},  {"num5", 0x65, {}}, {"Plus", 0xBB, u'+'},
  };
  for (const KeyCase& test_case : kCases) {
    SCOPED_TRACE(test_case.text);
    // Starts filled, so a key without a shifted character has to empty it.
    std::optional<char16_t> shifted = u'x';
    EXPECT_EQ(KeyboardCodeFromText(test_case.text, &shifted), test_case.code);
    EXPECT_EQ(shifted, test_case.shifted);
  }
}

TEST(KeyboardCodeFromTextTest, UnknownTextsGiveNoKeyAndWarnWithTheTextAsGiven) {
  // Among these, "PageD" and "PageDownX" show that a name must match in full, and "Ctrl Shift"
  // that one text cannot hold two names.
  const std::string kUnknown[] = {
      "", std::string(1, '\x07'), "\x80", "\xC3\xA9", "PageD", "PageDownX", "§", "Ctrl Shift"};
  for (const std::string& text : kUnknown) {
    SCOPED_TRACE(text);
    // A new collector for each text, so the count of one holds for that text alone.
    WarningCollector collector;
    std::optional<char16_t> shifted = u'x';
    EXPECT_EQ(KeyboardCodeFromText(text, &shifted), ui::VKEY_UNKNOWN);
    EXPECT_FALSE(shifted);
    ASSERT_EQ(collector.warnings().size(), 1u);
    EXPECT_NE(collector.warnings()[0].find(std::string(kUnknownKeyWarning) + text),
              std::string::npos)
        << collector.warnings()[0];
  }
}

TEST(KeyboardCodeFromTextTest, WarningKeepsTheCaseOfTheText) {
  WarningCollector collector;
  std::optional<char16_t> shifted;
  KeyboardCodeFromText("NoSuchKey", &shifted);
  ASSERT_EQ(collector.warnings().size(), 1u);
  EXPECT_NE(collector.warnings()[0].find("NoSuchKey"), std::string::npos);
}

}  // namespace
}  // namespace brindlex
