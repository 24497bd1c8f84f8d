/*
 * Stores the creating thread's id and checks at destruction that the same thread is letting go.
 */
#include "engine/base/sampler_profiler.h"

#include "engine/base/logging.h"

namespace base {

// static
std::unique_ptr<SamplerProfiler> SamplerProfiler::CreateOnMainThread() {
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<SamplerProfiler>(new SamplerProfiler(PlatformThread::CurrentId()));
}

SamplerProfiler::SamplerProfiler(int64_t sampled_thread_id)
    : sampled_thread_id_(sampled_thread_id) {}

SamplerProfiler::~SamplerProfiler() {
  DCHECK_EQ(PlatformThread::CurrentId(), sampled_thread_id_);
}

}  // namespace base
