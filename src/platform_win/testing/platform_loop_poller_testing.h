// Test hook of the loop poller: creation as on a machine with `processor_count` logical
// processors.
#ifndef SRC_PLATFORM_WIN_TESTING_PLATFORM_LOOP_POLLER_TESTING_H_
#define SRC_PLATFORM_WIN_TESTING_PLATFORM_LOOP_POLLER_TESTING_H_

#include <memory>

#include "src/platform_win/platform_loop_poller.h"

namespace brindlex::testing {

std::unique_ptr<PlatformLoopPoller> CreatePlatformLoopPollerWithProcessors(NodeIntegrationKind kind,
                                                                           CompletionPortLoop* loop,
                                                                           int processor_count);

}  // namespace brindlex::testing

#endif  // SRC_PLATFORM_WIN_TESTING_PLATFORM_LOOP_POLLER_TESTING_H_
