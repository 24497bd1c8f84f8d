// SamplerProfiler: the tracing system's sampling profiler of one thread. It is bound to the
// thread that creates it; while a trace that asks for stack samples is recorded, the tracing
// system samples that thread through it. This build's tracing records no stack samples, so the
// profiler only keeps its binding.
//
// Ownership: the creator owns it; it is destroyed on the thread it is bound to.
#ifndef ENGINE_BASE_SAMPLER_PROFILER_H_
#define ENGINE_BASE_SAMPLER_PROFILER_H_

#include <cstdint>
#include <memory>

#include "engine/base/platform_thread.h"

namespace base {

class SamplerProfiler {
 public:
  // A profiler bound to the calling thread, the process's main thread.
  static std::unique_ptr<SamplerProfiler> CreateOnMainThread();

  SamplerProfiler(const SamplerProfiler&) = delete;
  SamplerProfiler& operator=(const SamplerProfiler&) = delete;
  ~SamplerProfiler();

  int64_t sampled_thread_id() const { return sampled_thread_id_; }

 private:
  explicit SamplerProfiler(int64_t sampled_thread_id);

  const int64_t sampled_thread_id_;
};

}  // namespace base

#endif  // ENGINE_BASE_SAMPLER_PROFILER_H_
