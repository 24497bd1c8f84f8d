// The tracing module of the main process (kTracingModuleName): the script's door to the engine's
// tracing controller (engine/content/tracing_controller.h). Four functions, each answering a
// promise (docs/api/tracing.md):
//
//   const tracing = process._linkedBinding('brindlex_tracing');
//   await tracing.startRecording({ categoryFilter: 'ipc,toplevel', traceOptions: '' });
//   const file = await tracing.stopRecording('/tmp/trace.json');   // or none: a temporary file
//   await tracing.getCategories();  await tracing.getTraceBufferUsage();
//
// Threading: the main thread, with a context entered; promises settle there.
#ifndef SRC_API_TRACING_MODULE_H_
#define SRC_API_TRACING_MODULE_H_

#include <v8.h>

#include <string_view>

namespace brindlex {

inline constexpr std::string_view kGetCategoriesFunction = "getCategories";
inline constexpr std::string_view kStartRecordingFunction = "startRecording";
inline constexpr std::string_view kStopRecordingFunction = "stopRecording";
inline constexpr std::string_view kGetBufferUsageFunction = "getTraceBufferUsage";
inline constexpr std::string_view kCategoryFilterKey = "categoryFilter";
inline constexpr std::string_view kTraceOptionsKey = "traceOptions";
inline constexpr std::string_view kBufferPercentageKey = "percentage";
inline constexpr std::string_view kBufferValueKey = "value";
inline constexpr std::string_view kNotRecordingError =
    "Failed to stop tracing: no trace in progress.";
inline constexpr std::string_view kNoOutputFileError =
    "Failed to stop tracing: no file to write into.";
inline constexpr std::string_view kStopRefusedError = "Failed to stop tracing";
// The rejection of a trace file that cannot be made or written: the text, then the path.
inline constexpr std::string_view kTraceFileNotWrittenError = "The trace file cannot be written: ";

static_assert(kGetCategoriesFunction.size() == 13 && kStartRecordingFunction.size() == 14);
static_assert(kStopRecordingFunction.size() == 13 && kGetBufferUsageFunction.size() == 19);
static_assert(kCategoryFilterKey.size() == 14 && kTraceOptionsKey.size() == 12);
static_assert(kBufferPercentageKey.size() == 10 && kBufferValueKey.size() == 5);
static_assert(kNotRecordingError.size() == 45 && kNoOutputFileError.size() == 46);
static_assert(kStopRefusedError.size() == 22 && kStopRefusedError.ends_with(" tracing"));

void InitializeTracingModule(v8::Local<v8::Object> exports,
                             v8::Local<v8::Value> module,
                             v8::Local<v8::Context> context,
                             void* priv);

// Gives the built-in module table the initialiser. Once, in the main process, before the
// built-in modules are registered.
void RegisterTracingModule();

}  // namespace brindlex

#endif  // SRC_API_TRACING_MODULE_H_
