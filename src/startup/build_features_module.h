// The build-features module: tells scripts which optional features this build carries
// (kBuildFeatures). Each export is a function without arguments that answers a fixed boolean.
//
//   const features = process._linkedBinding('brindlex_build_features');
//   features.hasPrintingModule();   // true
//
// Threading: the initialiser and the functions run on the environment's thread.
#ifndef SRC_STARTUP_BUILD_FEATURES_MODULE_H_
#define SRC_STARTUP_BUILD_FEATURES_MODULE_H_

#include <v8.h>

#include "src/startup/build_features.h"

namespace brindlex {

// The module's initialiser (node::addon_context_register_func).
void InitializeBuildFeaturesModule(v8::Local<v8::Object> exports,
                                   v8::Local<v8::Value> module,
                                   v8::Local<v8::Context> context,
                                   void* priv);

}  // namespace brindlex

#endif  // SRC_STARTUP_BUILD_FEATURES_MODULE_H_
