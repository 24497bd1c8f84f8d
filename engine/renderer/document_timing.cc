/*
 * Restarts a document's timeline: origins on both clocks are taken together and the earlier
 * resources dropped.
 */
#include "engine/renderer/document_timing.h"

namespace content {

void DocumentTiming::Start() {
  origin_ = base::TimeTicks::Now();
  origin_wall_ms_ = base::Time::Now().ToJsTime();
  resources_.clear();
}

double DocumentTiming::MillisecondsSinceOrigin(base::TimeTicks when) const {
  return (when - origin_).InMillisecondsF();
}

}  // namespace content
