/*
 * Tests of the URL scheme registration against the winsys registry, which the fixture empties
 * around each test. They register a scheme through SetProtocolClient, read the stored text back
 * through RegistryKey, and ask IsProtocolClient and GetProtocolApplication for their views of the
 * same keys. A default ProtocolClientProgram stands for the running test executable, so expected
 * commands are built from its path.
 */
#include "src/platform_win/protocol_clients.h"

#include <gtest/gtest.h>

#include "engine/base/base_paths.h"
#include "engine/base/path_service.h"
#include "engine/base/utf_string_conversions.h"
#include "src/platform_win/registry_key.h"
#include "winsys/kernel/process.h"
#include "winsys/testing/registry_testing.h"

namespace brindlex {
namespace {

class ProtocolClientsTest : public testing::Test {
 protected:
  // Reset on both sides: several tests assert that Software\Classes does not exist at all, which
  // holds only if no earlier test left a registration behind.
  void SetUp() override { winsys::testing::ResetRegistry(); }
  void TearDown() override { winsys::testing::ResetRegistry(); }

  // The path that a default ProtocolClientProgram must resolve to, in the UTF-16 form the registry
  // holds.
  static std::u16string Executable() {
    base::FilePath path;
    EXPECT_TRUE(base::PathService::Get(base::FILE_EXE, &path));
    return base::UTF8ToUTF16(path.value());
  }

  // The default value of the user's key at `path`; "<missing>" without one.
  static std::u16string Stored(std::u16string_view path, std::u16string_view name = u"") {
    RegistryKey key;
    std::u16string text;
    // Open returns a status, so a nonzero result means failure and skips the read. A value of a
    // type other than REG_SZ also ends up as "<missing>", while a stored empty text comes back as
    // "", so the two stay distinguishable.
    if (key.Open(winsys::HKEY_CURRENT_USER, path, winsys::KEY_QUERY_VALUE) ||
        !key.ReadText(name, &text)) {
      return u"<missing>";
    }
    return text;
  }
};

TEST_F(ProtocolClientsTest, ARegistrationIsWrittenFoundAndRemoved) {
  const ProtocolClientProgram self;
  ASSERT_FALSE(IsProtocolClient("brindlex-test", self));
  ASSERT_TRUE(SetProtocolClient("brindlex-test", self));
  EXPECT_EQ(Stored(u"Software\\Classes\\brindlex-test"), u"URL:brindlex-test");
  // The empty text is a real finding here: an absent marker would read as "<missing>".
  EXPECT_EQ(Stored(u"Software\\Classes\\brindlex-test", kUrlProtocolMarkerName), u"");
  // Without arguments the command is just two quoted parts, the program and the placeholder, with
  // one space between them.
  EXPECT_EQ(Stored(u"Software\\Classes\\brindlex-test\\shell\\open\\command"),
            u"\"" + Executable() + u"\" \"%1\"");
  EXPECT_TRUE(IsProtocolClient("brindlex-test", self));

  // The shell now names this executable as the scheme's handler.
  const ProtocolApplication application = GetProtocolApplication("brindlex-test://open/x");
  EXPECT_EQ(base::UTF8ToUTF16(application.program.value()), Executable());
  EXPECT_EQ(application.name, u"brindlex_platform_win_unittests");

  EXPECT_TRUE(RemoveProtocolClient("brindlex-test", self));
  EXPECT_FALSE(IsProtocolClient("brindlex-test", self));
  // Nothing else was in the class key, so it went too.
  RegistryKey key;
  // The exact status matters: it shows that the key is gone, and not merely that it could not be
  // opened.
  EXPECT_EQ(key.Open(winsys::HKEY_CURRENT_USER, u"Software\\Classes\\brindlex-test",
                     winsys::KEY_QUERY_VALUE),
            static_cast<winsys::LSTATUS>(winsys::ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(GetProtocolApplication("brindlex-test://open/x").program.empty());
}

TEST_F(ProtocolClientsTest, ArgumentsAreQuotedSoThatTheyParseBackAsGiven) {
  const ProtocolClientProgram program{u"/opt/An App/app",
                                      {u"--flag", u"say \"hi\" --evil", u"C:\\dir\\"}};
  ASSERT_TRUE(SetProtocolClient("myapp", program));
  const std::u16string command = Stored(u"Software\\Classes\\myapp\\shell\\open\\command");
  // Parsing must give exactly five elements, with the placeholder last and no separate --evil.
  EXPECT_EQ(winsys::CommandLineToArgvW(command),
            (std::vector<std::u16string>{u"/opt/An App/app", u"--flag", u"say \"hi\" --evil",
                                         u"C:\\dir\\", u"%1"}));
  // Registered only for exactly this program and these arguments.
  EXPECT_TRUE(IsProtocolClient("myapp", program));
  // The same program with fewer arguments makes a different command, so it does not count as
  // registered; nor does the running executable, which the empty braces below stand for.
  EXPECT_FALSE(IsProtocolClient("myapp", {u"/opt/An App/app", {u"--flag"}}));
  EXPECT_FALSE(IsProtocolClient("myapp", {}));
  // The explicit length 3 keeps the NUL and the b after it; built from the literal alone, the
  // string would end at "a".
  EXPECT_FALSE(SetProtocolClient("myapp", {u"/bin/app", {std::u16string(u"a\0b", 3)}}));
}

TEST_F(ProtocolClientsTest, SchemesThatAreNoSchemeNamesAreRefused) {
  // Each name breaks the scheme rule in its own way: empty, a leading digit, a space, a backslash,
  // parent steps, a slash, a percent sign. Used as a key name, a\shell would reach the shell key
  // below the class a.
  for (const char* scheme : {"", "1abc", "my app", "a\\shell", "..\\..\\Run", "a/b", "%41"}) {
    SCOPED_TRACE(scheme);
    EXPECT_FALSE(SetProtocolClient(scheme, {}));
    EXPECT_FALSE(IsProtocolClient(scheme, {}));
    EXPECT_FALSE(RemoveProtocolClient(scheme, {}));
  }
  // No refused call may have created even the parent key. This has to be checked before the valid
  // registration below, which creates it.
  RegistryKey classes;
  EXPECT_NE(classes.Open(winsys::HKEY_CURRENT_USER, u"Software\\Classes", winsys::KEY_QUERY_VALUE),
            winsys::ERROR_SUCCESS);
  // Digits, '+', '-' and '.' are all allowed once the first character is a letter.
  EXPECT_TRUE(SetProtocolClient("web+my-app.v2", {}));
}

TEST_F(ProtocolClientsTest, RemovingLeavesWhatIsNotOursAlone) {
  // Never registered: true, and nothing is written.
  EXPECT_TRUE(RemoveProtocolClient("never", {}));
  RegistryKey key;
  EXPECT_NE(key.Open(winsys::HKEY_CURRENT_USER, u"Software\\Classes", winsys::KEY_QUERY_VALUE),
            winsys::ERROR_SUCCESS);

  // Another program's registration stays.
  ASSERT_TRUE(SetProtocolClient("theirs", {u"/usr/bin/other", {}}));
  // True although nothing is removed: the result says that the scheme is not registered to this
  // executable, and that already holds.
  EXPECT_TRUE(RemoveProtocolClient("theirs", {}));
  EXPECT_TRUE(IsProtocolClient("theirs", {u"/usr/bin/other", {}}));

  // Our registration goes, but a value another program added keeps the class key.
  ASSERT_TRUE(SetProtocolClient("shared", {}));
  ASSERT_EQ(
      key.Open(winsys::HKEY_CURRENT_USER, u"Software\\Classes\\shared", winsys::KEY_ALL_ACCESS),
      winsys::ERROR_SUCCESS);
  // A value that SetProtocolClient does not write, standing in for another program's addition.
  key.WriteText(u"EditFlags", u"2");
  key.Close();
  EXPECT_TRUE(RemoveProtocolClient("shared", {}));
  // Only the foreign value survives. The default text, the marker and the command are each
  // checked, since removal has to take them out one by one when the class key itself stays.
  EXPECT_EQ(Stored(u"Software\\Classes\\shared", u"EditFlags"), u"2");
  EXPECT_EQ(Stored(u"Software\\Classes\\shared"), u"<missing>");
  EXPECT_EQ(Stored(u"Software\\Classes\\shared", kUrlProtocolMarkerName), u"<missing>");
  EXPECT_EQ(Stored(u"Software\\Classes\\shared\\shell\\open\\command"), u"<missing>");
}

TEST_F(ProtocolClientsTest, ASchemeWithoutTheProtocolMarkerHasNoHandler) {
  RegistryKey key;
  // One call creates the whole path, so the class key "plain" exists but holds neither a marker
  // nor a default text.
  ASSERT_EQ(key.Create(winsys::HKEY_CURRENT_USER, u"Software\\Classes\\plain\\shell\\open\\command",
                       winsys::KEY_ALL_ACCESS),
            winsys::ERROR_SUCCESS);
  // The command itself is well formed, so the empty answers below come from the class key and not
  // from a broken command.
  key.WriteText(u"", u"\"/usr/bin/viewer\" \"%1\"");
  EXPECT_TRUE(QueryProtocolAssociation("plain:x", winsys::ASSOCSTR_EXECUTABLE).empty());
  EXPECT_TRUE(GetProtocolApplication("plain:x").name.empty());
}

}  // namespace
}  // namespace brindlex
