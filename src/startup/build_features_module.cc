/*
 * Turns each row of the feature table into a script function on the module's exports, in table
 * order.
 */
#include "src/startup/build_features_module.h"

#include "src/bindings/script_method.h"

namespace brindlex {

namespace {

// Pins the number of rows and the length of each name at compile time, so that adding, dropping or
// misspelling one stops the build: "hasExtensionSupport" must have 19 characters.
static_assert(std::size(kBuildFeatures) == 7);
static_assert(kBuildFeatures[0].name.size() == 28 && kBuildFeatures[1].name.size() == 18 &&
              kBuildFeatures[2].name.size() == 29 && kBuildFeatures[3].name.size() == 16 &&
              kBuildFeatures[4].name.size() == 17 && kBuildFeatures[5].name.size() == 16 &&
              kBuildFeatures[6].name.size() == 19);

}  // namespace

void InitializeBuildFeaturesModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  for (const BuildFeature& feature : kBuildFeatures) {
    // Captured by value, so the function's answer is fixed when the module is initialised.
    const bool enabled = feature.enabled;
    SetScriptMethod(isolate, exports, feature.name, [enabled] { return enabled; });
  }
}

}  // namespace brindlex
