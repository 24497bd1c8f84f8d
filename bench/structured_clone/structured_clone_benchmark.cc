// Structured clone through the runtime (SerializeScriptValue + DeserializeScriptValue) against
// the engine's bare ValueSerializer / ValueDeserializer, on three values:
//   object_1KiB           a record of short texts and numbers, about 1 KiB serialised
//   typed_array_1MiB      a Uint8Array of 1 MiB
//   object_array_10000    10,000 small records
// Each iteration serialises the value and reads it back into a new value. After the runs the
// benchmark prints, per value, the ratio of the bare engine's time to the runtime's (1.0: as fast
// as the bare engine; the runtime aims at 0.9 or more).
//
//   out/Default/bench/structured_clone/structured_clone_benchmark
//
// It runs five repetitions of each, interleaved at random (flags of Google Benchmark override
// that), and fixes glibc's allocation thresholds so that both sides run on the same warm heap.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <node.h>
#include <uv.h>
#include <v8.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/common/ratio_reporter.h"
#include "engine/base/command_line.h"
#include "engine/base/logging.h"
#include "engine/v8/converter.h"
#include "src/bindings/structured_clone.h"

namespace {

struct ScriptState {
  v8::Isolate* isolate = nullptr;
  v8::Global<v8::Context> context;
};

ScriptState* g_state = nullptr;

constexpr int kFixedMallocThreshold = 64 << 20;

struct BenchmarkValue {
  const char* name;
  const char* source;
};

constexpr BenchmarkValue kValues[] = {
    {"object_1KiB",
     "(() => { const record = {id: 12345, title: 'A record of about one kibibyte', ratio: 0.75, "
     "done: false, tags: []};"
     "for (let i = 0; i < 12; ++i) record['field' + i] = 'text of field ' + i + ' '.repeat(40);"
     "for (let i = 0; i < 8; ++i) record.tags.push('tag-' + i);"
     "return record; })()"},
    {"typed_array_1MiB",
     "(() => { const bytes = new Uint8Array(1 << 20); for (let i = 0; i < bytes.length; ++i) "
     "bytes[i] = i * 31; return bytes; })()"},
    {"object_array_10000",
     "Array.from({length: 10000}, (_, i) => ({id: i, name: 'item ' + i, done: i % 2 === 0, "
     "weight: i / 7}))"},
};

void CloneWithBareEngine(v8::Isolate* isolate,
                         v8::Local<v8::Context> context,
                         v8::Local<v8::Value> value) {
  v8::ValueSerializer serializer(isolate);
  serializer.WriteHeader();
  CHECK(serializer.WriteValue(context, value).FromMaybe(false));
  auto [data, size] = serializer.Release();
  {
    v8::ValueDeserializer deserializer(isolate, data, size);
    CHECK(deserializer.ReadHeader(context).FromMaybe(false));
    v8::Local<v8::Value> copy;
    CHECK(deserializer.ReadValue(context).ToLocal(&copy));
    benchmark::DoNotOptimize(copy);
  }
  std::free(data);
}

void CloneThroughRuntime(v8::Isolate* isolate,
                         v8::Local<v8::Context> context,
                         v8::Local<v8::Value> value) {
  brindlex::StructuredCloneMessage message;
  CHECK(brindlex::SerializeScriptValue(isolate, value, &message));
  v8::Local<v8::Value> copy = brindlex::DeserializeScriptValue(isolate, message);
  CHECK(!copy->IsNull());
  benchmark::DoNotOptimize(copy);
}

using CloneFunction = void (*)(v8::Isolate*, v8::Local<v8::Context>, v8::Local<v8::Value>);

void RunClone(benchmark::State& state, const char* source, CloneFunction clone) {
  v8::Isolate* isolate = g_state->isolate;
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Context> context = g_state->context.Get(isolate);
  v8::Local<v8::Value> value = v8::Script::Compile(context, v8_helpers::StringToV8(isolate, source))
                                   .ToLocalChecked()
                                   ->Run(context)
                                   .ToLocalChecked();
  {
    brindlex::StructuredCloneMessage message;
    CHECK(brindlex::SerializeScriptValue(isolate, value, &message));
    state.counters["bytes"] = static_cast<double>(message.encoded_message.size());
  }
  for (auto _ : state) {
    v8::HandleScope iteration_scope(isolate);
    clone(isolate, context, value);
  }
}

// The bare engine's time over the runtime's, per value.
std::vector<brindlex::bench::Ratio> CloneRatios() {
  std::vector<brindlex::bench::Ratio> ratios;
  for (const BenchmarkValue& value : kValues) {
    ratios.push_back({value.name, std::string("bare_engine/") + value.name,
                      std::string("runtime/") + value.name, 0.9, /*at_least=*/true});
  }
  return ratios;
}

}  // namespace

int main(int argc, char** argv) {
  // Megabyte buffers would otherwise come from fresh mappings or a heap that was just trimmed,
  // depending on which benchmark ran before (glibc adapts its thresholds to the sizes freed), and
  // the page faults would swamp the copying being compared. Fixed thresholds give both sides the
  // same warm heap.
  mallopt(M_MMAP_THRESHOLD, kFixedMallocThreshold);
  mallopt(M_TRIM_THRESHOLD, kFixedMallocThreshold);
  // A process without a type switch is the main process, whose scopes the runtime's path uses.
  base::CommandLine::Init(1, argv);
  // Repetitions in random order, unless the command line says otherwise (later flags win), so
  // that neither side always runs first.
  std::vector<char*> arguments = {argv[0], const_cast<char*>("--benchmark_repetitions=5"),
                                  const_cast<char*>("--benchmark_enable_random_interleaving=true")};
  arguments.insert(arguments.end(), argv + 1, argv + argc);
  int argument_count = static_cast<int>(arguments.size());
  benchmark::Initialize(&argument_count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(argument_count, arguments.data()))
    return 1;

  std::unique_ptr<node::InitializationResult> initialization = node::InitializeOncePerProcess(
      {argv[0]}, {node::ProcessInitializationFlags::kNoInitializeV8,
                  node::ProcessInitializationFlags::kNoInitializeNodeV8Platform,
                  node::ProcessInitializationFlags::kDisableNodeOptionsEnv,
                  node::ProcessInitializationFlags::kNoStdioInitialization,
                  node::ProcessInitializationFlags::kNoDefaultSignalHandling});
  CHECK(!initialization->early_return()) << "node initialisation failed ";
  std::unique_ptr<node::MultiIsolatePlatform> platform = node::MultiIsolatePlatform::Create(2);
  v8::V8::InitializePlatform(platform.get());
  v8::V8::Initialize();

  uv_loop_t loop;
  CHECK_EQ(uv_loop_init(&loop), 0);
  std::unique_ptr<node::ArrayBufferAllocator> allocator = node::ArrayBufferAllocator::Create();
  v8::Isolate* isolate = node::NewIsolate(allocator.get(), &loop, platform.get());
  CHECK(isolate);
  {
    v8::Locker locker(isolate);
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);
    ScriptState state{isolate, v8::Global<v8::Context>(isolate, context)};
    g_state = &state;

    for (const BenchmarkValue& value : kValues) {
      benchmark::RegisterBenchmark((std::string("bare_engine/") + value.name).c_str(), RunClone,
                                   value.source, &CloneWithBareEngine);
      benchmark::RegisterBenchmark((std::string("runtime/") + value.name).c_str(), RunClone,
                                   value.source, &CloneThroughRuntime);
    }
    brindlex::bench::RatioReporter reporter("bare engine time / runtime time", CloneRatios());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();

    g_state = nullptr;
  }

  bool platform_finished = false;
  platform->AddIsolateFinishedCallback(
      isolate, [](void* data) { *static_cast<bool*>(data) = true; }, &platform_finished);
  platform->UnregisterIsolate(isolate);
  isolate->Dispose();
  while (!platform_finished)
    uv_run(&loop, UV_RUN_ONCE);
  CHECK_EQ(uv_loop_close(&loop), 0);
  allocator.reset();
  v8::V8::Dispose();
  v8::V8::DisposePlatform();
  platform.reset();
  node::TearDownOncePerProcess();
  return 0;
}
