/*
 * Builds toast documents through GetToastXml and compares the whole serialized XML, so element
 * order, attribute order and escaping count as much as the text. Nothing is shown, and the icon is
 * only a path string in the document, so no such file has to exist.
 */
#include "src/platform_win/windows_toast.h"

#include <memory>
#include <string>

#include "engine/base/utf_string_conversions.h"
#include "gtest/gtest.h"
#include "src/platform_win/scoped_hstring.h"

namespace brindlex {
namespace {

std::unique_ptr<winsys::ToastNotificationManagerStatics> Manager() {
  ScopedHString name = HStringFromString16(winsys::kToastNotificationManagerClassName);
  std::unique_ptr<winsys::ToastNotificationManagerStatics> manager;
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; after a
  // failure the caller still gets `manager` as it stands.
  EXPECT_EQ(winsys::RoGetActivationFactory(name.get(), &manager), winsys::S_OK);
  return manager;
}

// The template chosen and what fills it, for each shape of the options.
TEST(WindowsToastTest, TheTemplateFollowsTheOptions) {
  struct Case {
    const char16_t* title;
    const char16_t* body;
    const char16_t* icon;
    const char16_t* timeout;
    bool silent;
    const char* expected;
  };
  // The third case also fixes the order of the additions: actions come before audio because
  // GetToastXml makes the reminder first and appends both to the root.
  const Case cases[] = {
      {u"", u"", u"", u"", false,
       "<toast><visual><binding template=\"ToastText01\"><text id=\"1\">New "
       "notification</text></binding></visual></toast>"},
      {u"Title", u"", u"/tmp/i.png", u"", false,
       "<toast><visual><binding template=\"ToastImageAndText01\"><image id=\"1\" "
       "src=\"/tmp/i.png\"/><text id=\"1\">Title</text></binding></visual></toast>"},
      {u"T", u"B", u"", u"never", true,
       "<toast scenario=\"reminder\"><visual><binding template=\"ToastText02\"><text "
       "id=\"1\">T</text><text id=\"2\">B</text></binding></visual><actions><action "
       "activationType=\"system\" arguments=\"dismiss\" content=\"Dismiss\"/></actions><audio "
       "silent=\"true\"/></toast>"},
      // "never" only as it stands; quotes in the icon's path stay inside its attribute.
      {u"T", u"B", u"/tmp/\"a\"&<b>.png", u"Never", false,
       "<toast><visual><binding template=\"ToastImageAndText02\"><image id=\"1\" "
       "src=\"/tmp/&quot;a&quot;&amp;&lt;b&gt;.png\"/><text id=\"1\">T</text><text "
       "id=\"2\">B</text></binding></visual></toast>"},
  };
  std::unique_ptr<winsys::ToastNotificationManagerStatics> manager = Manager();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::string error;
    std::unique_ptr<winsys::XmlDocument> document =
        GetToastXml(manager.get(), c.title, c.body, c.icon, c.timeout, c.silent, &error);
    // A missing document ends the test, since the lines below use it; a mere difference in the XML
    // lets the remaining cases run.
    ASSERT_TRUE(document) << error;
    std::u16string xml;
    ASSERT_EQ(document->GetXml(&xml), winsys::S_OK);
    EXPECT_EQ(base::UTF16ToUTF8(xml), c.expected);
  }
}

}  // namespace
}  // namespace brindlex
