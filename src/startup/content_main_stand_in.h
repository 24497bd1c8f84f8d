// Stands in for the web engine's content main, which is not part of this build yet.
//
// It runs the part of start-up that exists, in the engine's order: the logging set-up of the
// start-up delegate's sandbox-ready hook, with early = (main process), so that logging
// destinations behave as they will. Then it says, through the log and on standard error, that the
// rest is missing, and answers kExitCodeRoadNotBuilt.
//
// Threading: primary thread, once per process, after the process-wide command line is set up.
#ifndef SRC_STARTUP_CONTENT_MAIN_STAND_IN_H_
#define SRC_STARTUP_CONTENT_MAIN_STAND_IN_H_

namespace brindlex {

int RunContentMainStandIn();

}  // namespace brindlex

#endif  // SRC_STARTUP_CONTENT_MAIN_STAND_IN_H_
