/*
 * Initialises the module on a plain object in a bare script context, without Node, and calls its
 * exports from a script.
 */
#include "src/startup/build_features_module.h"

#include <gtest/gtest.h>

#include "src/bindings/testing/script_engine_test.h"

namespace brindlex {
namespace {

class BuildFeaturesModuleTest : public testing::ScriptEngineTest {};

TEST_F(BuildFeaturesModuleTest, ExportsFixedAnswersInOrder) {
  v8::HandleScope scope(isolate());
  v8::Local<v8::Object> exports = v8::Object::New(isolate());
  // The initialiser uses neither the module value nor the private pointer, so undefined and null
  // will do.
  InitializeBuildFeaturesModule(exports, v8::Undefined(isolate()), context(), nullptr);
  SetGlobal("features", exports);
  // Object.entries() follows insertion order for such keys, so the joined text checks order, names
  // and answers together.
  EXPECT_EQ(RunScriptToString("Object.entries(features).map(([k, f]) => k + '=' + f()).join()"),
            "hasBuiltinSpellCheckerModule=true,hasPdfViewerPlugin=true,"
            "usesSimulatedLocationProvider=false,hasNativeViewApi=true,hasPrintingModule=true,"
            "isSharedLibBuild=false,hasExtensionSupport=true");
  // Arguments change nothing.
  EXPECT_EQ(RunScriptToString("features.isSharedLibBuild(true, 1)"), "false");
}

}  // namespace
}  // namespace brindlex
