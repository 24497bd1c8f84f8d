/*
 * Tests the crash keys and the crash reporter client at three levels: direct calls, what the crash
 * kit has registered, and what script sees through the bound methods. Keys, client settings and
 * path overrides belong to the process and outlive a test, so tests use distinct key names and put
 * back the fuse bytes and the path override they change. The last test goes the whole way, from
 * the environment variable to the text of a written report.
 */
#include "src/startup/crash_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "engine/base/environment.h"
#include "engine/base/files.h"
#include "engine/base/path_service.h"
#include "engine/base/scoped_temp_dir.h"
#include "engine/base/utf_string_conversions.h"
#include "engine/content/content_switches.h"
#include "engine/crash/crash_kit.h"
#include "engine/crash/testing/crash_kit_test_api.h"
#include "src/common/process_switches.h"
#include "src/startup/crash_reporter_client.h"
#include "src/startup/fuse_block_layout.h"
#include "src/startup/fuses.h"
#include "src/startup/runtime_version.h"
#include "src/startup/testing/node_environment_test.h"

namespace brindlex {
namespace {

// The keys are the process's: every test uses names of its own.
std::map<std::string, std::string> DynamicKeys() {
  // A new map for each call, because GetDynamicCrashKeys does not overwrite entries and an old map
  // would show stale values.
  std::map<std::string, std::string> keys;
  GetDynamicCrashKeys(&keys);
  return keys;
}

TEST(DynamicCrashKeyTest, SetTwiceClearAndReuse) {
  SetDynamicCrashKey("reuse", "first");
  SetDynamicCrashKey("reuse", "second");
  EXPECT_EQ(DynamicKeys().at("reuse"), "second");
  // One registration after two sets shows that the second set found the existing key instead of
  // appending another.
  EXPECT_EQ(crash_kit::testing::RegisteredAnnotationCount("reuse"), 1u);

  ClearDynamicCrashKey("reuse");
  EXPECT_FALSE(DynamicKeys().contains("reuse"));
  // The annotation is still registered, only empty, so the next set can use it again.
  EXPECT_EQ(crash_kit::testing::RegisteredAnnotationValue("reuse"), "");
  SetDynamicCrashKey("reuse", "third");
  EXPECT_EQ(DynamicKeys().at("reuse"), "third");
  EXPECT_EQ(crash_kit::testing::RegisteredAnnotationCount("reuse"), 1u);

  // Clearing a key that never existed makes none.
  ClearDynamicCrashKey("never set");
  EXPECT_EQ(crash_kit::testing::RegisteredAnnotationCount("never set"), 0u);
}

TEST(DynamicCrashKeyTest, EmptyValuesAreHiddenAndLongValuesCut) {
  SetDynamicCrashKey("empty", "");
  EXPECT_FALSE(DynamicKeys().contains("empty"));
  // Setting an empty value still makes the key; only the listing leaves it out.
  EXPECT_EQ(crash_kit::testing::RegisteredAnnotationCount("empty"), 1u);

  // One byte over the capacity: 20321 bytes go in and 20320 must come back.
  const std::string long_value(kDynamicCrashKeyValueCapacity + 1, 'v');
  SetDynamicCrashKey("long", long_value);
  EXPECT_EQ(DynamicKeys().at("long"), long_value.substr(0, 20320));
  // The map given keeps what it holds.
  std::map<std::string, std::string> keys = {{"long", "mine"}};
  GetDynamicCrashKeys(&keys);
  // The key "long" has a value of its own by now, so this shows that the caller's entry wins over
  // it.
  EXPECT_EQ(keys.at("long"), "mine");
}

TEST(StartupCrashKeyTest, ProcessTypeAndPlatform) {
  std::array<uint8_t, kFuseCount> fuses;
  fuses.fill('0');
  // Hands over a pointer to the local array. The loop below changes the array in place without
  // another call, so the array must stay alive until the pointer is reset.
  SetFuseBytesForTesting(fuses.data());
  struct Case {
    std::vector<std::string> argv;
    bool fuse_run_as_node;
    bool run_as_node_variable;
    const char* type;
  } cases[] = {
      {{"brindlex"}, false, false, "browser"},
      {{"brindlex", "--type=renderer"}, false, false, "renderer"},
      {{"brindlex", "--type=utility"}, true, false, "utility"},
      {{"brindlex"}, true, true, "node"},
      // The variable counts only with the fuse on.
      {{"brindlex", "--type=renderer"}, false, true, "renderer"},
      {{"brindlex", "--type=a-very-long-process-type"}, false, false, "a-very-long-proc"},
  };
  // The cases run in one process and set the same key, so each also shows that a new value
  // replaces the last. The final one cuts 24 bytes to the first 16, "a-very-long-proc".
  for (const Case& c : cases) {
    fuses[static_cast<size_t>(Fuse::kRunAsNode)] = c.fuse_run_as_node ? '1' : '0';
    // Lasts for one pass of the loop, so no case sees the variable of the case before.
    base::ScopedEnvironmentVariableOverride variable(
        env_vars::kRunAsNode,
        c.run_as_node_variable ? std::optional<std::string>("1") : std::nullopt);
    SetStartupCrashKeys(base::CommandLine(c.argv));
    EXPECT_EQ(ProcessTypeCrashKeyValue(), c.type) << c.argv.back();
    EXPECT_EQ(crash_kit::testing::RegisteredAnnotationValue(kProcessTypeCrashKey), c.type);
  }
  // Drops the pointer before the array goes out of scope.
  SetFuseBytesForTesting(nullptr);

  SetPlatformCrashKey();
  EXPECT_EQ(PlatformCrashKeyValue(), "win32");
  EXPECT_EQ(crash_kit::testing::RegisteredAnnotationValue(kPlatformCrashKey), "win32");
}

// Script-visible behaviour: the methods on an object of a Node environment, the warning for long
// names.
class CrashKeyScriptTest : public testing::NodeEnvironmentTest {
 protected:
  // The base set-up and the environment must come first, since the isolate and context used below
  // depend on them. The methods are bound on a plain object published as the global "keys", and a
  // listener gathers each warning as "name: message" for the tests to read back.
  void SetUp() override {
    NodeEnvironmentTest::SetUp();
    StartEnvironment(NodeIntegration::Create(NodeIntegrationKind::kMain), {"brindlex"},
                     /*start_polling=*/false);
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Object> keys = v8::Object::New(isolate_);
    ASSERT_TRUE(BindCrashKeyMethods(v8_helpers::Dictionary(isolate_, keys)));
    context()->Global()->Set(context(), v8_helpers::StringToV8(isolate_, "keys"), keys).Check();
    RunScript(
        "globalThis.warnings = [];"
        "process.on('warning', (w) => warnings.push(w.name + ': ' + w.message));");
  }
};

TEST_F(CrashKeyScriptTest, NamesOf40BytesAndMoreAreRefusedWithOneWarning) {
  // The two names lie on either side of the limit, and differ in their letter so that neither can
  // be taken for the other.
  const std::string name39(39, 'n');
  const std::string name40(40, 'm');
  RunScript("keys.setCustomCrashKey('" + name39 + "', 'ok');");
  RunScript("keys.setCustomCrashKey('" + name40 + "', 'refused');");
  // Comparing the whole array proves both that the long name warned once and that the 39-byte name
  // did not warn.
  EXPECT_EQ(RunScriptToString("JSON.stringify(warnings)"),
            "[\"brindlex: The crash key name \\\"" + name40 +
                "\\\" is too long: names must be shorter than 40 bytes\"]");
  EXPECT_EQ(DynamicKeys().at(name39), "ok");
  // The refusal comes before an annotation is made, so the kit knows nothing of the name.
  EXPECT_EQ(crash_kit::testing::RegisteredAnnotationCount(name40), 0u);
}

TEST_F(CrashKeyScriptTest, ScriptObjectListsTheKeysWithValues) {
  // Covers the three states of a key: with a value, set and then removed, and set to empty. Only
  // the first may appear as a property.
  RunScript(
      "keys.setCustomCrashKey('script one', '1');"
      "keys.setCustomCrashKey('script two', '2');"
      "keys.setCustomCrashKey('script empty', '');"
      "keys.removeCustomCrashKey('script two');");
  EXPECT_EQ(RunScriptToString(
                "const all = keys.listCrashKeys();"
                "JSON.stringify([all['script one'], 'script two' in all, 'script empty' in all])"),
            "[\"1\",false,false]");
  // Text arguments are required: nothing is set for a number.
  EXPECT_EQ(RunScriptToString("try { keys.setCustomCrashKey('script three', 3); 'set' } "
                              "catch (e) { e instanceof TypeError }"),
            "true");
  // The TypeError must come before the setter runs, so no key may be left behind.
  EXPECT_FALSE(DynamicKeys().contains("script three"));
}

TEST(CrashReporterClientTest, ExtrasAreOverwrittenByProductAndVersion) {
  // "prod" and "ver" clash with the client's own annotations and must lose, while "kept" has no
  // rival and passes through.
  CrashClientSetExtras({{"prod", "other"}, {"ver", "9"}, {"kept", "yes"}});
  // The client's own map, given back, stays as it is.
  CrashClientSetExtras(CrashClientGet()->extras());
  std::map<std::string, std::string> annotations = {{"before", "x"}};
  CrashClientAnnotations(&annotations);
  // The entry "before" shows that annotations are added to the caller's map without emptying it.
  EXPECT_EQ(annotations,
            (std::map<std::string, std::string>{{"before", "x"},
                                                {"kept", "yes"},
                                                {"prod", "Brindlex"},
                                                {"ver", std::string(RuntimeVersion())}}));
}

TEST(CrashReporterClientTest, SettersAndProductInfo) {
  // Each setter gets a different value, so a getter that read the wrong field would fail. The
  // value given to CrashClientSetNumber is read back through CrashClientGetThirdFlag.
  CrashClientSetText("https://reports.example/submit");
  CrashClientSetFirstFlag(1);
  CrashClientSetSecondFlag(2);
  CrashClientSetNumber(3);
  EXPECT_EQ(CrashClientGetText(), "https://reports.example/submit");
  EXPECT_EQ(CrashClientGetFirstFlag(), 1);
  EXPECT_FALSE(CrashClientGetFirstFlagNegated());
  EXPECT_EQ(CrashClientGetSecondFlag(), 2);
  EXPECT_EQ(CrashClientGetThirdFlag(), 3);
  // Tries the other side of the negated getter: 1 gave false above, 0 must give true.
  CrashClientSetFirstFlag(0);
  EXPECT_TRUE(CrashClientGetFirstFlagNegated());

  std::u16string product;
  std::u16string version;
  CrashClientProductInfo(base::FilePath("/any/brindlex"), &product, &version);
  EXPECT_EQ(product, u"Brindlex");
  EXPECT_EQ(base::UTF16ToUTF8(version), RuntimeVersion());
}

TEST(CrashReporterClientTest, ReportedProcessTypes) {
  for (const char* type : {"renderer", "gpu-process", "utility", "plugin", "broker", "node"})
    EXPECT_TRUE(CrashClientReportsProcessType(type)) << type;
  // "Renderer" and "nodes" show that the match is case-sensitive and on the whole word.
  for (const char* type : {"", "browser", "crash-handler", "relauncher", "Renderer", "nodes"})
    EXPECT_FALSE(CrashClientReportsProcessType(type)) << type;
}

TEST(CrashReporterClientTest, DumpDirectoryComesFromTheVariable) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  // Starts without an override, as one left by earlier code would make the check after the empty
  // variable meaningless.
  base::PathService::RemoveOverrideForTesting(kPathKeyCrashDumps);
  base::FilePath location;
  {
    // An empty value is no override.
    base::ScopedEnvironmentVariableOverride empty(kCrashDumpsDirectoryVariable, "");
    CrashClientInit();
    EXPECT_FALSE(base::PathService::IsOverriddenForTesting(kPathKeyCrashDumps));
  }
  const base::FilePath dumps = dir.GetPath().Append("dumps");
  // Stays in force to the end of the test, unlike the empty one, whose scope has closed.
  base::ScopedEnvironmentVariableOverride variable(kCrashDumpsDirectoryVariable, dumps.value());
  // Runs a second time in the same process, and must pick up the variable's new value.
  CrashClientInit();
  EXPECT_EQ(crash_kit::GetCrashReporterClient(), CrashClientGet());
  ASSERT_TRUE(CrashClientDumpLocation(&location));
  EXPECT_EQ(location, dumps);

  // The kit writes its reports there.
  crash_kit::CrashKitStartClient(/*initial_client=*/false, kNodeCrashProcessType);
  // Set after the client has started, so the report must take in keys made later too.
  SetDynamicCrashKey("in the report", "yes");
  const std::optional<base::FilePath> report = crash_kit::CrashKitDumpWithoutCrash();
  ASSERT_TRUE(report);
  EXPECT_EQ(report->DirName(), dumps);
  std::string text;
  ASSERT_TRUE(base::ReadFileToString(*report, &text));
  // Looks for single name and value pairs, so other content of the report does not matter.
  EXPECT_NE(text.find("\"in the report\": \"yes\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"prod\": \"Brindlex\""), std::string::npos) << text;

  // Resets the kit and the path key while the temporary directory still exists, so that neither
  // goes on pointing at a deleted folder in later tests.
  crash_kit::testing::ResetCrashKitForTesting();
  base::PathService::RemoveOverrideForTesting(kPathKeyCrashDumps);
}

}  // namespace
}  // namespace brindlex
