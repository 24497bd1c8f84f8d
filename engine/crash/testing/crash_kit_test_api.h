// Test hooks of the crash-reporting kit: read what the kit holds, and start afresh.
//
// Threading: any thread, like the kit.
#ifndef ENGINE_CRASH_TESTING_CRASH_KIT_TEST_API_H_
#define ENGINE_CRASH_TESTING_CRASH_KIT_TEST_API_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace crash_kit::testing {

// Uninstalls the client and forgets CrashKitStartClient(); annotations stay registered.
void ResetCrashKitForTesting();

// The value of the first registered annotation named `name` (empty when it has none), or nothing
// when no annotation of that name is registered.
std::optional<std::string> RegisteredAnnotationValue(std::string_view name);
// How many registered annotations carry `name`.
size_t RegisteredAnnotationCount(std::string_view name);

}  // namespace crash_kit::testing

#endif  // ENGINE_CRASH_TESTING_CRASH_KIT_TEST_API_H_
