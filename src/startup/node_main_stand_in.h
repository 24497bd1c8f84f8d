// NodeMain: the main function of the plain script runtime road, on which the executable behaves
// like a Node.js executable.
//
// Not part of this build yet: the stand-in says so and answers kExitCodeRoadNotBuilt.
//
// Threading: primary thread, once per process.
#ifndef SRC_STARTUP_NODE_MAIN_STAND_IN_H_
#define SRC_STARTUP_NODE_MAIN_STAND_IN_H_

namespace brindlex {

// `argv` holds `argc` zero-terminated UTF-8 arguments, owned by the caller and writable (the
// script runtime may rewrite the process arguments' memory). Answers the process exit code.
int NodeMain(int argc, char** argv);

}  // namespace brindlex

#endif  // SRC_STARTUP_NODE_MAIN_STAND_IN_H_
