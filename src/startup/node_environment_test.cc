/*
 * Checks environment creation and loading against a real Node environment, and the flag and name
 * helpers as plain functions. Fixture tests start an environment of one kind, which also loads it,
 * then look at the result from script or through the global's private keys. Tests that loop over
 * kinds or fuses tear down the environment before its integration on each pass, because the
 * environment may still refer to the integration.
 */
#include "src/startup/node_environment.h"

#include <string>
#include <vector>

#include "engine/base/base_paths.h"
#include "engine/base/path_service.h"
#include "engine/base/run_loop.h"
#include "gtest/gtest.h"
#include "src/bindings/event_emitter.h"
#include "src/startup/builtin_scripts.h"
#include "src/startup/fuse_block_layout.h"
#include "src/startup/fuses.h"
#include "src/startup/node_isolate_callbacks.h"
#include "src/startup/runtime_version.h"
#include "src/startup/testing/node_environment_test.h"

namespace brindlex {
namespace {

using node::EnvironmentFlags::kDefaultFlags;
using node::EnvironmentFlags::kHideConsoleWindows;
using node::EnvironmentFlags::kNoBrowserGlobals;
using node::EnvironmentFlags::kNoCreateInspector;
using node::EnvironmentFlags::kNoGlobalSearchPaths;
using node::EnvironmentFlags::kNoRegisterESMLoader;
using node::EnvironmentFlags::kOwnsProcessState;

class NodeEnvironmentCreateTest : public testing::NodeEnvironmentTest {
 protected:
  // The environment goes first, so it is torn down under the fuses it was started with. Resetting
  // the fuses here also keeps an override from leaking into the next test.
  void TearDown() override {
    NodeEnvironmentTest::TearDown();
    SetFuseBytesForTesting(nullptr);
  }

  // The default arguments hold only the program, so no application entry is given. Polling stays
  // off, and the tests drive the environment by running scripts themselves.
  void StartKind(NodeIntegrationKind kind, std::vector<std::string> arguments = {"brindlex"}) {
    StartEnvironment(NodeIntegration::Create(kind), std::move(arguments), /*start_polling=*/false);
  }

  // Builds the key with ForApi, as the code under test does, and so reaches the same property. A
  // key that was never stored reads as undefined and does not fail the expectation; callers have
  // to check the value.
  v8::Local<v8::Value> GlobalPrivate(std::string_view key) {
    v8::Local<v8::Value> value;
    EXPECT_TRUE(context()
                    ->Global()
                    ->GetPrivate(context(), v8::Private::ForApi(
                                                isolate_, v8_helpers::StringToV8(isolate_, key)))
                    .ToLocal(&value));
    return value;
  }
};

TEST_F(NodeEnvironmentCreateTest, EachKindGetsItsProcessObject) {
  struct Case {
    NodeIntegrationKind kind;
    const char* type;
    // True only for the main process and the renderer, the two kinds that are given markAppLoaded.
    bool has_loaded_method;
  } cases[] = {
      {NodeIntegrationKind::kMain, "browser", true},
      {NodeIntegrationKind::kRenderer, "renderer", true},
      {NodeIntegrationKind::kUtility, "utility", false},
      {NodeIntegrationKind::kWebWorker, "worker", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    StartKind(c.kind);
    EXPECT_EQ(RunScriptToString("process.type"), c.type);
    // In sloppy mode an assignment to a read-only property is ignored without an exception, so the
    // second expression still yields the original type.
    EXPECT_EQ(RunScriptToString("process.type = 'changed'; process.type"), c.type)
        << "the type is read-only";
    EXPECT_EQ(RunScriptToString("typeof process.markAppLoaded"),
              c.has_loaded_method ? "function" : "undefined");
    DestroyEnvironment();
    integration_.reset();
  }
}

// Goes through the default path, in which no closure was supplied and the method reports to the
// integration.
TEST_F(NodeEnvironmentCreateTest, TheLoadedMethodTellsTheIntegration) {
  StartKind(NodeIntegrationKind::kMain);
  EXPECT_FALSE(integration_->application_code_loaded());
  RunScript("process.markAppLoaded()");
  EXPECT_TRUE(integration_->application_code_loaded());
}

// The init script's id is put into the arguments after the program, yet the application must not
// see it: process.argv.slice(1) has to begin with the entry. The entry's listener also shows the
// order, since it only runs if the loaded event is emitted after the main script has registered
// it.
TEST_F(NodeEnvironmentCreateTest, TheInitScriptRunsTheEntryWithTheArgumentsAsGiven) {
  const std::string entry = WriteModule("entry.js", R"(
    globalThis.seenArguments = process.argv.slice(1);
    globalThis.mainRan = true;
    process.on('loaded', () => { globalThis.loadedAfterMain = globalThis.mainRan === true; });
  )");
  StartKind(NodeIntegrationKind::kMain, {"brindlex", entry, "--flag", "x"});
  EXPECT_EQ(RunScriptToString("JSON.stringify(seenArguments)"),
            "[\"" + entry + "\",\"--flag\",\"x\"]");
  EXPECT_EQ(RunScriptToString("loadedAfterMain"), "true");
  // The main process's init script handed the emitter prototype to native code.
  EXPECT_TRUE(HasEventEmitterPrototype(isolate_));
}

// Uses the utility kind, which shows that these properties come from the preload step common to
// all kinds. The expected paths are taken from the path service, so the test does not depend on
// where the binary lies.
TEST_F(NodeEnvironmentCreateTest, ThePreloadStepAddsTheRuntimesFacts) {
  StartKind(NodeIntegrationKind::kUtility);
  base::FilePath executable_dir;
  ASSERT_TRUE(base::PathService::Get(base::DIR_EXE, &executable_dir));
  base::FilePath executable;
  ASSERT_TRUE(base::PathService::Get(base::FILE_EXE, &executable));
  EXPECT_EQ(RunScriptToString("process.resourcesRoot"),
            executable_dir.Append(kResourcesDirectoryName).value());
  EXPECT_EQ(RunScriptToString("process.subprocessPath"), executable.value());
  EXPECT_EQ(RunScriptToString("process.versions.brindlex"), RuntimeVersion());
  EXPECT_EQ(RunScriptToString("process.versions.engine"), WebEngineVersion());
  EXPECT_EQ(RunScriptToString("typeof process.versions.node"), "string");
  // Neither replaced nor redefined.
  EXPECT_EQ(RunScriptToString(R"(
    process.versions.brindlex = '9';
    let redefined = true;
    try { Object.defineProperty(process, 'resourcesRoot', { value: '/tmp' }); }
    catch { redefined = false; }
    [process.versions.brindlex === '9', redefined].join()
  )"),
            "false,false");
}

TEST_F(NodeEnvironmentCreateTest, TheMainProcessKnowsWhereToLookForTheApplication) {
  for (const bool archive_only : {false, true}) {
    SCOPED_TRACE(archive_only);
    // Index 5, the sixth byte, is the fuse that limits the search to the archive. The other fuses
    // stay on, so only that one differs between the two passes.
    volatile uint8_t fuses[kFuseCount] = {
        kFuseOn, kFuseOn, kFuseOn, kFuseOn, kFuseOn, archive_only ? kFuseOn : kFuseOff, kFuseOn};
    SetFuseBytesForTesting(fuses);
    StartKind(NodeIntegrationKind::kMain);
    std::string locations;
    // Converting the array to a string joins its entries with commas, which lets one comparison
    // check both content and order.
    v8_helpers::ConvertFromV8(isolate_,
                              GlobalPrivate(kApplicationSearchPathsKey)
                                  .As<v8::Object>()
                                  ->ToString(context())
                                  .ToLocalChecked(),
                              &locations);
    EXPECT_EQ(locations, archive_only ? "app.vesk" : "app.vesk,app,default_app.vesk");
    EXPECT_EQ(GlobalPrivate(kArchiveOnlySearchKey)->IsTrue(), archive_only);
    DestroyEnvironment();
    integration_.reset();
    // Drops the override before the local array goes out of scope at the end of the pass.
    SetFuseBytesForTesting(nullptr);
  }
}

TEST_F(NodeEnvironmentCreateTest, APageEnvironmentRefusesDynamicImport) {
  StartKind(NodeIntegrationKind::kRenderer);
  // The refusal has to arrive as a rejected promise. If import threw instead, the catch handler
  // would never run and refusal would stay unset.
  RunScript("import('node:fs').catch((error) => { globalThis.refusal = error.message; })");
  EXPECT_EQ(RunScriptToString("refusal"), kDynamicImportUnavailableError);
  EXPECT_EQ(RunScriptToString("typeof setTimeout"), "undefined") << "no browser globals";
}

// The main and utility processes keep Node's own module callbacks (Node 18 gives an embedder no
// way to hand Node's contexts on to Node's loader), and those load no module for a context that
// is not Node's.
TEST_F(NodeEnvironmentCreateTest, AContextThatIsNotNodesGetsNoModuleInTheMainAndUtilityProcesses) {
  for (const NodeIntegrationKind kind :
       {NodeIntegrationKind::kMain, NodeIntegrationKind::kUtility}) {
    SCOPED_TRACE(ProcessTypeText(kind));
    StartKind(kind);
    {
      v8::HandleScope handle_scope(isolate_);
      // A plain V8 context in Node's isolate: the isolate-wide import callback is called for it,
      // but it has no Node environment. The script records how the import ended, with "pending"
      // left standing if nothing has happened yet.
      v8::Local<v8::Context> other = v8::Context::New(isolate_);
      v8::Context::Scope other_scope(other);
      v8::Local<v8::Script> script = v8::Script::Compile(other, v8_helpers::StringToV8(isolate_, R"(
            globalThis.outcome = 'pending';
            try {
              import('node:fs').then(() => { outcome = 'loaded'; },
                                     (error) => { outcome = 'refused: ' + error.code; });
            } catch (error) {
              outcome = 'thrown: ' + error.code;
            }
            outcome)"))
                                         .ToLocalChecked();
      v8::Local<v8::Value> started;
      ASSERT_TRUE(script->Run(other).ToLocal(&started));
      // These kinds use the explicit microtask policy, so promise handlers wait for a checkpoint.
      // Without this call an import that loaded or was refused would still read as "pending", and
      // the mismatch would hide what really happened.
      isolate_->PerformMicrotaskCheckpoint();
      v8::Local<v8::Value> outcome =
          other->Global()->Get(other, v8_helpers::StringToV8(isolate_, "outcome")).ToLocalChecked();
      // "thrown" is the expected branch: the error comes out of the import call itself, not
      // through its promise.
      EXPECT_EQ(*v8::String::Utf8Value(isolate_, outcome),
                std::string("thrown: ERR_EXECUTION_ENVIRONMENT_NOT_AVAILABLE"));
    }
    DestroyEnvironment();
    integration_.reset();
  }
}

TEST(NodeEnvironmentFlagsTest, FlagsPerKindAndFuse) {
  struct Case {
    NodeIntegrationKind kind;
    bool fuse_check3;
    // The runtime's value is written as a number, to pin the numbering. 169 is 1 + 8 + 32 + 128; a
    // page kind adds 256 and 512 and gives 937; fuse 3 off adds 1024, so a worker reaches 1961.
    uint64_t flags;
    // What Node receives, spelled with its own names. With fuse 3 off, kOwnsProcessState stands in
    // the place of kDefaultFlags and the 1024 bit is gone.
    uint64_t node_flags;
  } cases[] = {
      {NodeIntegrationKind::kMain, true, 169,
       kDefaultFlags | kNoRegisterESMLoader | kHideConsoleWindows | kNoGlobalSearchPaths},
      {NodeIntegrationKind::kMain, false, 1193,
       kOwnsProcessState | kNoRegisterESMLoader | kHideConsoleWindows | kNoGlobalSearchPaths},
      {NodeIntegrationKind::kUtility, true, 169,
       kDefaultFlags | kNoRegisterESMLoader | kHideConsoleWindows | kNoGlobalSearchPaths},
      {NodeIntegrationKind::kRenderer, true, 937,
       kDefaultFlags | kNoRegisterESMLoader | kHideConsoleWindows | kNoGlobalSearchPaths |
           kNoBrowserGlobals | kNoCreateInspector},
      {NodeIntegrationKind::kWebWorker, false, 1961,
       kOwnsProcessState | kNoRegisterESMLoader | kHideConsoleWindows | kNoGlobalSearchPaths |
           kNoBrowserGlobals | kNoCreateInspector},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ProcessTypeText(c.kind));
    SCOPED_TRACE(c.fuse_check3);
    const uint64_t flags = NodeEnvironmentFlagsFor(c.kind, c.fuse_check3);
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(static_cast<uint64_t>(ToNodeEnvironmentFlags(c.kind, flags)), c.node_flags);
  }
}

// Ties the composed ids to the table of built-in scripts. A kind without an entry would still get
// an environment, but its main script would be reported as missing and nothing would run.
TEST(NodeEnvironmentNamesTest, InitScriptsExistForEveryKind) {
  for (const NodeIntegrationKind kind :
       {NodeIntegrationKind::kMain, NodeIntegrationKind::kRenderer, NodeIntegrationKind::kUtility,
        NodeIntegrationKind::kWebWorker}) {
    SCOPED_TRACE(ProcessTypeText(kind));
    EXPECT_TRUE(FindBuiltinScript(InitScriptId(kind)).has_value());
  }
  EXPECT_EQ(InitScriptId(NodeIntegrationKind::kWebWorker), "brindlex/worker/init");
}

class BuiltinScriptsTest : public testing::NodeEnvironmentTest {};

// Compiles each script without running it, so a syntax error shows up here even in a script for
// another role. The parameters are those RunMainScript uses.
TEST_F(BuiltinScriptsTest, EveryScriptCompiles) {
  StartEnvironment(NodeIntegration::Create(NodeIntegrationKind::kUtility), {"brindlex"},
                   /*start_polling=*/false);
  // With an empty table the loop below would pass without checking anything.
  ASSERT_FALSE(BuiltinScripts().empty());
  v8::HandleScope scope(isolate_);
  v8::Local<v8::String> parameters[] = {v8_helpers::StringToV8(isolate_, "process"),
                                        v8_helpers::StringToV8(isolate_, "require"),
                                        v8_helpers::StringToV8(isolate_, "primordials")};
  for (const BuiltinScriptSource& script : BuiltinScripts()) {
    SCOPED_TRACE(script.id);
    EXPECT_TRUE(script.id.starts_with("brindlex/"));
    // One try-catch for each script, so the printed text belongs to the script that failed.
    v8_helpers::TryCatch try_catch(isolate_);
    EXPECT_FALSE(CompileBuiltinScript(context(), script.id, parameters).IsEmpty())
        << try_catch.GetExceptionText();
  }
  // An unknown id gives an empty result, which RunMainScript and NodePreload rely on to report a
  // missing script. Lookup takes the id as written: a name with a file extension is not matched to
  // one without.
  EXPECT_TRUE(CompileBuiltinScript(context(), "brindlex/none", parameters).IsEmpty());
  EXPECT_FALSE(FindBuiltinScript("brindlex/node/preload.js").has_value());
}

}  // namespace
}  // namespace brindlex
