// Functions that libnode.so.108 exports but whose declarations are not among its public headers.
//
// Each is a documented part of Node's own start-up or isolate set-up, and the runtime needs the
// same behaviour at the same point: restoring the terminal state Node changed, and Node's own
// answer on code generation from strings for a Node context. Declared here, with the signatures
// of this Node version, so that nothing else reaches into Node's internals.
#ifndef SRC_STARTUP_NODE_INTERNAL_EXPORTS_H_
#define SRC_STARTUP_NODE_INTERNAL_EXPORTS_H_

#include <v8.h>

namespace node {

// Restores the standard streams' terminal modes and flags to what they were when Node started.
void ResetStdio();

// Node's decision for code generation from strings in a Node context (its vm contexts may forbid
// it).
v8::ModifyCodeGenerationFromStringsResult ModifyCodeGenerationFromStrings(
    v8::Local<v8::Context> context,
    v8::Local<v8::Value> source,
    bool is_code_like);

}  // namespace node

#endif  // SRC_STARTUP_NODE_INTERNAL_EXPORTS_H_
